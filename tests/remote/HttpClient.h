#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class QNetworkReply;

namespace gasmixer::test {

struct HttpAnswer {
    int Status = 0;  // 0: no answer
    QByteArray Body;
    QByteArray ContentType;
    QJsonObject Json() const { return QJsonDocument::fromJson(Body).object(); }
};

// A real HTTP client for the tests: each call runs the caller's event loop
// until the answer is in, or 30 s have passed.
class HttpClient {
public:
    explicit HttpClient(std::uint16_t port) : port_(port) {}

    HttpAnswer Call(const QByteArray& method, const QString& path, const std::string& token = {},
                    const QByteArray& body = {}, const QByteArray& contentType = "application/json");
    HttpAnswer Get(const QString& path, const std::string& token) { return Call("GET", path, token); }

    // An open event stream, read as it comes.
    class Stream {
    public:
        struct Event {
            std::string Type;
            QJsonObject Data;
        };
        ~Stream();
        bool WaitForType(const std::string& type, int seconds = 30);
        int Status() const;
        const std::vector<Event>& Events() const { return events_; }

    private:
        friend class HttpClient;
        void Read();
        QPointer<QNetworkReply> reply_;  // the manager's child: it may go first
        QByteArray pending_;
        std::vector<Event> events_;
    };
    std::unique_ptr<Stream> OpenEvents(const std::string& token);

private:
    QNetworkRequest Request(const QString& path, const std::string& token) const;

    std::uint16_t port_;
    QNetworkAccessManager manager_;
};

}  // namespace gasmixer::test
