/*
 * Accepts the remote server's TCP connections and tracks each one's stage, address, bytes since
 * the last answer and first request line. Over the total or per-address limit, a connection gets a
 * raw 503 and is closed before any QTcpSocket exists. Received counts the incoming bytes and notes
 * whether the first request line said HTTP/1.0. The server moves a connection through Handling,
 * Answered and Streaming. A sweep each second lets go of requests that are too slow and
 * connections that idle too long, and Forget drops a socket's counts when it is destroyed.
 */
#include "remote/HttpConnections.h"

#include "common/DateTime.h"
#include "remote/RemoteCommands.h"

#include <QTcpSocket>

#include <sys/socket.h>
#include <unistd.h>

namespace gasmixer {

namespace {

// Deadlines are checked once a second, so a connection can outlast its limit by up to a second.
constexpr int SweepMs = 1000;
constexpr qsizetype MaxRequestLine = 8 * 1024;

// A whole answer and the end of the connection, for the refusals made
// before the HTTP server sees a request.
QByteArray Refusal(const char* statusLine, const std::string& error)
{
    // Content-Length comes from the body, and the connection is marked to close.
    const QByteArray body = ErrorJson(error);
    return QByteArray("HTTP/1.1 ") + statusLine + "\r\nContent-Type: application/json\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace

HttpConnections::HttpConnections(ConnectionLimits limits, const MonotonicClock& clock, QObject* parent)
    : QTcpServer(parent), limits_(limits), clock_(clock)
{
    sweep_.setInterval(SweepMs);
    connect(&sweep_, &QTimer::timeout, this, &HttpConnections::LetGoOfLate);
    sweep_.start();
}

// The clock counts in days; the stages' times are kept in seconds.
double HttpConnections::Now() const { return clock_.Elapsed() * SecondsPerDay; }

bool HttpConnections::Refused(const QHostAddress& address) const
{
    // When getpeername fails, the null address is counted as one address shared by every such
    // client.
    return static_cast<int>(connections_.size()) >= limits_.MaxConnections ||
           perAddress_.value(address) >= limits_.MaxPerAddress;
}

void HttpConnections::incomingConnection(qintptr descriptor)
{
    const int fd = static_cast<int>(descriptor);
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    const QHostAddress address = getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0
                                     ? QHostAddress(reinterpret_cast<const sockaddr*>(&peer))
                                     : QHostAddress();
    // Refused here, the excess costs neither a socket object nor a read.
    if (Refused(address)) {
        // Built once. The send does not block, MSG_NOSIGNAL keeps a closed peer from raising
        // SIGPIPE, and whatever it returns, the descriptor is closed.
        static const QByteArray busy = Refusal("503 Service Unavailable", "Too many connections are open");
        (void)send(fd, busy.constData(), static_cast<std::size_t>(busy.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
        ::close(fd);
        return;
    }
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    Connection connection;
    connection.Address = address;
    // A new connection starts in Reading with its clock running, so one that connects and sends
    // nothing meets the request deadline.
    connection.Since = Now();
    connections_.emplace(socket, std::move(connection));
    ++perAddress_[address];
    // Connected before the HTTP server's own reader, so each chunk is seen
    // before it is taken.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Received(socket); });
    // Destruction is what releases the connection's place in the total and in its address's count.
    connect(socket, &QObject::destroyed, this, [this, socket] { Forget(socket); });
    addPendingConnection(socket);
}

void HttpConnections::Received(QTcpSocket* socket)
{
    const auto found = connections_.find(socket);
    if (found == connections_.end()) return;
    Connection& connection = found->second;
    // The first bytes of the next request on a kept-alive connection start the request deadline
    // again.
    if (connection.At == Stage::Idle) {
        connection.At = Stage::Reading;
        connection.Since = Now();
    }
    connection.Unanswered += socket->bytesAvailable();
    // The abort is queued, so it runs from the event loop after this readyRead handler returns.
    if (connection.Unanswered > limits_.MaxUnansweredBytes)
        QMetaObject::invokeMethod(socket, &QTcpSocket::abort, Qt::QueuedConnection);
    if (!connection.FirstLineSeen) {
        // peek leaves the bytes in the socket for the HTTP server, and asks only for the room left
        // under the cap.
        connection.FirstLine += socket->peek(MaxRequestLine - connection.FirstLine.size());
        const qsizetype end = connection.FirstLine.indexOf('\n');
        if (end >= 0 || connection.FirstLine.size() >= MaxRequestLine) {
            // With no newline, left(-1) keeps the whole line. For example, "GET / HTTP/1.0\r\n"
            // leaves "GET / HTTP/1.0\r", which trimmed turns into a match. Only the first request
            // line of a connection is checked.
            connection.Http10 = connection.FirstLine.left(end).trimmed().endsWith("HTTP/1.0");
            connection.FirstLineSeen = true;
            connection.FirstLine.clear();
        }
    }
}

void HttpConnections::Handling(QTcpSocket* socket)
{
    if (const auto found = connections_.find(socket); found != connections_.end())
        found->second.At = Stage::Handling;
}

void HttpConnections::Answered(QTcpSocket* socket)
{
    const auto found = connections_.find(socket);
    if (found == connections_.end()) return;
    // Unanswered starts over, so the byte limit applies to each request separately.
    found->second.At = Stage::Idle;
    found->second.Since = Now();
    found->second.Unanswered = 0;
}

void HttpConnections::Streaming(QTcpSocket* socket)
{
    if (const auto found = connections_.find(socket); found != connections_.end())
        found->second.At = Stage::Streaming;
}

bool HttpConnections::IsStreaming(QTcpSocket* socket) const
{
    const auto found = connections_.find(socket);
    return found != connections_.end() && found->second.At == Stage::Streaming;
}

bool HttpConnections::SpeaksHttp10(QTcpSocket* socket) const
{
    const auto found = connections_.find(socket);
    return found != connections_.end() && found->second.Http10;
}

void HttpConnections::Forget(QTcpSocket* socket)
{
    const auto found = connections_.find(socket);
    if (found == connections_.end()) return;
    // An address leaves the hash when its last connection goes.
    if (--perAddress_[found->second.Address] <= 0) perAddress_.remove(found->second.Address);
    connections_.erase(found);
}

void HttpConnections::LetGoOfLate()
{
    const double now = Now();
    for (auto& [socket, connection] : connections_) {
        // Sockets that are already closing are skipped.
        if (socket->state() != QAbstractSocket::ConnectedState) continue;
        // Only Reading and Idle have deadlines; a connection in Handling or Streaming is never let
        // go here. A late request gets a 408 before a graceful disconnect, which flushes the write
        // first.
        if (connection.At == Stage::Reading && now - connection.Since > limits_.RequestSeconds) {
            static const QByteArray late = Refusal("408 Request Timeout", "The request did not arrive in time");
            socket->write(late);
            socket->disconnectFromHost();
        } else if (connection.At == Stage::Idle && now - connection.Since > limits_.IdleSeconds) {
            socket->disconnectFromHost();
        }
    }
}

}  // namespace gasmixer
