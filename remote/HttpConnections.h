#pragma once

#include "common/MonotonicClock.h"

#include <QHash>
#include <QHostAddress>
#include <QTcpServer>
#include <QTimer>

#include <unordered_map>

class QTcpSocket;

namespace gasmixer {

// How many clients may hold a connection, and for how long, so that no
// client, or crowd of clients, takes the descriptors the instruments need or
// the memory the run needs.
struct ConnectionLimits {
    int MaxConnections = 256;
    int MaxPerAddress = 64;
    // Bytes a client may send before its request is answered. Qt's server
    // reads a whole body into memory before a handler can refuse it.
    qint64 MaxUnansweredBytes = 256 * 1024;
    double RequestSeconds = 10;  // from a request's first byte to its last
    double IdleSeconds = 60;     // a kept-alive connection between requests
};

// The listening socket of the remote server and the connections it took.
// A connection past a limit is refused before Qt sees it; one that sends too
// much or too slowly, or idles too long, is let go. The server tells it
// where each connection stands.
class HttpConnections final : public QTcpServer {
public:
    HttpConnections(ConnectionLimits limits, const MonotonicClock& clock, QObject* parent = nullptr);

    // A whole request is in: no deadline until it is answered.
    void Handling(QTcpSocket* socket);
    // Answered, and kept alive: idle until the next request begins.
    void Answered(QTcpSocket* socket);
    // An event stream: it ends when the client goes.
    void Streaming(QTcpSocket* socket);
    bool IsStreaming(QTcpSocket* socket) const;
    // Whether the client's first request line said HTTP/1.0.
    bool SpeaksHttp10(QTcpSocket* socket) const;

    std::size_t Count() const { return connections_.size(); }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    enum class Stage { Reading, Handling, Idle, Streaming };
    struct Connection {
        QHostAddress Address;
        Stage At = Stage::Reading;
        double Since = 0.0;  // seconds, when it came to this stage
        qint64 Unanswered = 0;
        QByteArray FirstLine;  // until its end is seen
        bool FirstLineSeen = false;
        bool Http10 = false;
    };
    double Now() const;
    void Received(QTcpSocket* socket);
    void Forget(QTcpSocket* socket);
    void LetGoOfLate();
    bool Refused(const QHostAddress& address) const;

    ConnectionLimits limits_;
    const MonotonicClock& clock_;
    std::unordered_map<QTcpSocket*, Connection> connections_;
    QHash<QHostAddress, int> perAddress_;
    QTimer sweep_;
};

}  // namespace gasmixer
