#include "remote/BoundedTcpServer.h"

#include <QTcpSocket>

#include <memory>

namespace gasmixer {

void BoundedTcpServer::incomingConnection(qintptr descriptor)
{
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // Connected before the HTTP server's own reader, so each chunk is counted
    // before it is taken; an answer starts the count again.
    const auto unanswered = std::make_shared<qint64>(0);
    connect(socket, &QTcpSocket::readyRead, socket, [socket, unanswered, limit = maxUnansweredBytes_] {
        *unanswered += socket->bytesAvailable();
        if (*unanswered > limit) QMetaObject::invokeMethod(socket, &QTcpSocket::abort, Qt::QueuedConnection);
    });
    connect(socket, &QTcpSocket::bytesWritten, socket, [unanswered] { *unanswered = 0; });
    addPendingConnection(socket);
}

}  // namespace gasmixer
