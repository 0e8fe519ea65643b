/*
 * Builds the JSON and error responses and writes a response's status, headers and body through a
 * responder. Every answer gets the common headers, and a HEAD request gets the same headers as its
 * GET without the body.
 */
#include "remote/HttpResponse.h"

#include "remote/RemoteCommands.h"

namespace gasmixer {

HttpResponse JsonResponse(QByteArray json, int status)
{
    // JSON answers are never stored by caches.
    return {status, "application/json", std::move(json), {{"Cache-Control", "no-store"}}};
}

HttpResponse ErrorResponse(int status, const std::string& message, const std::vector<std::string>& lines)
{
    HttpResponse response = JsonResponse(ErrorJson(message, lines), status);
    // A 401 names the Bearer scheme the client must use.
    if (status == 401) response.Headers.emplace_back("WWW-Authenticate", "Bearer");
    return response;
}

void WriteCommonHeaders(QHttpServerResponder& responder)
{
    responder.writeHeader("X-Content-Type-Options", "nosniff");
    responder.writeHeader("Referrer-Policy", "no-referrer");
}

void WriteResponse(QHttpServerResponder& responder, const HttpResponse& response, bool head, bool close)
{
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(response.Status));
    if (!response.ContentType.isEmpty()) responder.writeHeader("Content-Type", response.ContentType);
    // A HEAD is told the length its GET would have.
    if (response.Status != 204) responder.writeHeader("Content-Length", QByteArray::number(response.Body.size()));
    WriteCommonHeaders(responder);
    for (const auto& [name, value] : response.Headers) responder.writeHeader(name, value);
    // The caller decides whether the connection ends with this answer.
    if (close) responder.writeHeader("Connection", "close");
    responder.writeBody(head ? QByteArray() : response.Body);
}

}  // namespace gasmixer
