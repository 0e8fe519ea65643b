/*
 * Keeps the open event-stream responders and writes each event, and a keep-alive comment every 15
 * s, to all of them. Open writes the stream's headers and registers the socket. Write skips the
 * responders whose socket has more than 1 MiB unsent and then drops them. Close removes a stream
 * when its socket disconnects or is destroyed, or when Write lets it go.
 */
#include "remote/EventStreams.h"

#include "remote/HttpResponse.h"

#include <QJsonDocument>
#include <QTcpSocket>

namespace gasmixer {

namespace {

// More unsent than this and the client is taken as gone.
constexpr qint64 MaxUnsentBytes = 1 << 20;
constexpr int KeepAliveMs = 15'000;

}  // namespace

EventStreams::EventStreams(QObject* parent) : QObject(parent)
{
    // A comment now and then keeps proxies from closing a quiet stream.
    keepAlive_.setInterval(KeepAliveMs);
    // Event-stream clients ignore lines that start with a colon.
    connect(&keepAlive_, &QTimer::timeout, this, [this] { Write(": keep-alive\n\n"); });
    keepAlive_.start();
}

bool EventStreams::Open(QHttpServerResponder& responder)
{
    // The limit is checked before anything is written, so a refused responder can still be given
    // another answer.
    if (streams_.size() >= MaxStreams) return false;
    QTcpSocket* socket = responder.socket();
    responder.writeStatusLine(QHttpServerResponder::StatusCode::Ok);
    responder.writeHeaders({{"Content-Type", "text/event-stream; charset=utf-8"},
                            {"Cache-Control", "no-cache"},
                            {"Connection", "close"}});
    WriteCommonHeaders(responder);
    responder.writeBody(": gasmixer events\n\n");
    // The responder is moved into the list; the socket pointer is what Close looks streams up by.
    streams_.push_back({std::move(responder), socket});
    // Both signals may fire for one socket; the first Close removes the stream and the
    // connections, so the second finds nothing.
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { Close(socket); });
    connect(socket, &QObject::destroyed, this, [this, socket] { Close(socket); });
    return true;
}

void EventStreams::Send(const RemoteEvent& event)
{
    // Compact JSON holds no newline, so the data fits on a single data: line.
    Write("id: " + QByteArray::number(static_cast<qulonglong>(event.Seq)) + "\nevent: " +
          QByteArray::fromStdString(event.Type) + "\ndata: " +
          QJsonDocument(event.Data).toJson(QJsonDocument::Compact) + "\n\n");
}

void EventStreams::Write(const QByteArray& bytes)
{
    std::vector<QTcpSocket*> stalled;
    for (Stream& stream : streams_) {
        if (stream.Socket->bytesToWrite() > MaxUnsentBytes) stalled.push_back(stream.Socket);
        else stream.Responder.writeBody(bytes);
    }
    // Stalled sockets are closed after the loop, because Close removes entries from the list being
    // walked.
    for (QTcpSocket* socket : stalled) {
        Close(socket);
        // Close has already disconnected this object's handlers, so the abort's disconnected
        // signal does not come back here.
        socket->abort();
    }
}

void EventStreams::Close(QTcpSocket* socket)
{
    streams_.remove_if([socket](const Stream& stream) { return stream.Socket == socket; });
    disconnect(socket, nullptr, this, nullptr);
}

}  // namespace gasmixer
