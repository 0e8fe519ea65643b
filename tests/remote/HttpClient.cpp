#include "tests/remote/HttpClient.h"

#include <QBuffer>
#include <QEventLoop>
#include <QNetworkReply>
#include <QTest>
#include <QTimer>

namespace gasmixer::test {

QNetworkRequest HttpClient::Request(const QString& path, const std::string& token) const
{
    QNetworkRequest request(QUrl(QString("http://127.0.0.1:%1%2").arg(port_).arg(path)));
    // Without a token no Authorization header is sent.
    if (!token.empty()) request.setRawHeader("Authorization", "Bearer " + QByteArray::fromStdString(token));
    // Redirects are not followed, so a test sees a 3xx answer itself.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

HttpAnswer HttpClient::Call(const QByteArray& method, const QString& path, const std::string& token,
                            const QByteArray& body, const QByteArray& contentType)
{
    QNetworkRequest request = Request(path, token);
    if (!body.isEmpty()) request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    std::unique_ptr<QNetworkReply> reply(manager_.sendCustomRequest(request, method, body));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The loop also quits after 30 s; an unfinished reply then gives status 0, since its missing
    // status attribute reads as 0.
    QTimer::singleShot(30'000, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();
    HttpAnswer answer;
    answer.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.Body = reply->readAll();
    answer.ContentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    return answer;
}

std::unique_ptr<HttpClient::Stream> HttpClient::OpenEvents(const std::string& token)
{
    auto stream = std::make_unique<Stream>();
    stream->reply_ = manager_.get(Request("/api/v1/events", token));
    Stream* s = stream.get();
    QObject::connect(s->reply_, &QNetworkReply::readyRead, s->reply_, [s] { s->Read(); });
    return stream;
}

HttpClient::Stream::~Stream()
{
    if (!reply_) return;
    reply_->abort();
    delete reply_;
}

int HttpClient::Stream::Status() const
{
    // Waits for the headers, not the end, since an event stream stays open; 0 means neither came
    // within 30 s.
    const bool answered = QTest::qWaitFor(
        [this] { return reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() || reply_->isFinished(); },
        30'000);
    return answered ? reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
}

void HttpClient::Stream::Read()
{
    pending_ += reply_->readAll();
    // Events end at a blank line; a trailing partial one stays in pending_ for the next read, and
    // of several data lines the last wins.
    for (qsizetype end = pending_.indexOf("\n\n"); end >= 0; end = pending_.indexOf("\n\n")) {
        const QByteArray block = pending_.left(end);
        pending_.remove(0, end + 2);
        Event event;
        for (const QByteArray& line : block.split('\n')) {
            if (line.startsWith("event: ")) event.Type = line.mid(7).toStdString();
            else if (line.startsWith("data: ")) event.Data = QJsonDocument::fromJson(line.mid(6)).object();
        }
        // Blocks without an event line are dropped.
        if (!event.Type.empty()) events_.push_back(std::move(event));
    }
}

bool HttpClient::Stream::WaitForType(const std::string& type, int seconds)
{
    // Events are never removed, so one that arrived earlier satisfies the wait at once.
    return QTest::qWaitFor(
        [this, &type] {
            for (const Event& e : events_)
                if (e.Type == type) return true;
            return false;
        },
        seconds * 1000);
}

}  // namespace gasmixer::test
