#pragma once

#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>

#include <optional>

namespace gasmixer::test {

// One answer as it came over the wire.
struct RawAnswer {
    int Status = 0;  // 0: none came
    QByteArray Head;  // the status line and the headers
    QByteArray Body;
    bool Has(const QByteArray& header) const { return Head.contains("\r\n" + header + "\r\n"); }
};

// A client of raw bytes, for what an HTTP library would never send: each
// wait runs the caller's event loop for up to 30 s.
class RawClient {
public:
    // `from` is the client's own address, another one of 127.0.0.0/8 if need be.
    explicit RawClient(std::uint16_t port, const QString& from = "127.0.0.1")
    {
        socket_.bind(QHostAddress(from));
        socket_.connectToHost(QHostAddress::LocalHost, port);
        connected_ = QTest::qWaitFor([this] { return socket_.state() == QAbstractSocket::ConnectedState; }, 30'000);
    }
    bool Connected() const { return connected_; }
    void Send(const QByteArray& bytes) { socket_.write(bytes); }

    // The next whole answer, by its Content-Length (a HEAD's has none).
    RawAnswer Next(bool head = false)
    {
        RawAnswer answer;
        (void)QTest::qWaitFor(
            [&] {
                pending_ += socket_.readAll();
                const qsizetype end = pending_.indexOf("\r\n\r\n");
                if (end < 0) return socket_.state() == QAbstractSocket::UnconnectedState;
                const QByteArray head_ = pending_.left(end + 2);
                qsizetype length = 0;
                for (const QByteArray& line : head_.split('\n'))
                    if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
                if (head) length = 0;
                if (pending_.size() < end + 4 + length) return socket_.state() == QAbstractSocket::UnconnectedState;
                answer.Head = head_;
                answer.Body = pending_.mid(end + 4, length);
                answer.Status = head_.mid(9, 3).toInt();
                pending_ = pending_.mid(end + 4 + length);
                return true;
            },
            30'000);
        return answer;
    }
    // Whether the server closed the connection within 30 s.
    bool Closed()
    {
        return QTest::qWaitFor(
            [this] {
                pending_ += socket_.readAll();
                return socket_.state() == QAbstractSocket::UnconnectedState;
            },
            30'000);
    }
    QByteArray Unread() const { return pending_; }

private:
    QTcpSocket socket_;
    QByteArray pending_;
    bool connected_ = false;
};

}  // namespace gasmixer::test
