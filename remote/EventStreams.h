#pragma once

#include "remote/RemoteModel.h"

#include <QHttpServerResponder>
#include <QObject>
#include <QTimer>

#include <list>

namespace gasmixer {

// The open Server-Sent Events streams of /api/v1/events. Each event goes to
// every stream as it comes; a client that does not read its stream is let go
// rather than held in memory.
class EventStreams final : public QObject {
public:
    static constexpr std::size_t MaxStreams = 32;

    explicit EventStreams(QObject* parent = nullptr);

    // False when MaxStreams are open already: the responder is left untouched.
    bool Open(QHttpServerResponder& responder);
    void Send(const RemoteEvent& event);
    std::size_t Count() const { return streams_.size(); }

private:
    struct Stream {
        QHttpServerResponder Responder;
        QTcpSocket* Socket;
    };
    void Write(const QByteArray& bytes);
    void Close(QTcpSocket* socket);

    std::list<Stream> streams_;
    QTimer keepAlive_;
};

}  // namespace gasmixer
