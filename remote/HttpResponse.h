#pragma once

#include <QByteArray>
#include <QHttpServerResponder>

#include <string>
#include <utility>
#include <vector>

namespace gasmixer {

// One answer of the remote server, written whole.
struct HttpResponse {
    int Status = 200;
    QByteArray ContentType;
    QByteArray Body;
    std::vector<std::pair<QByteArray, QByteArray>> Headers;  // beyond those every answer has
};

HttpResponse JsonResponse(QByteArray json, int status = 200);
// {"error": message, "lines": [...]}; a 401 names the scheme it wants.
HttpResponse ErrorResponse(int status, const std::string& message, const std::vector<std::string>& lines = {});

// The headers every answer carries: no guessing of types, no referrer sent on.
void WriteCommonHeaders(QHttpServerResponder& responder);

// Writes the status line, the headers and, unless it answers a HEAD, the
// body. `close` tells the client that the connection ends after it.
void WriteResponse(QHttpServerResponder& responder, const HttpResponse& response, bool head, bool close);

}  // namespace gasmixer
