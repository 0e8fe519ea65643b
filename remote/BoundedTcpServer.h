#pragma once

#include <QTcpServer>

namespace gasmixer {

// Lets go of a client that sends more than a request may hold before it is
// answered. Qt's server reads a whole body into memory before a handler can
// refuse it, so without this a client could fill the memory with one request.
class BoundedTcpServer final : public QTcpServer {
public:
    BoundedTcpServer(qint64 maxUnansweredBytes, QObject* parent = nullptr)
        : QTcpServer(parent), maxUnansweredBytes_(maxUnansweredBytes)
    {
    }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    qint64 maxUnansweredBytes_;
};

}  // namespace gasmixer
