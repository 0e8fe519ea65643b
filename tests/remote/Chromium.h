#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QWebSocket>

#include <map>
#include <memory>
#include <optional>

namespace gasmixer::test {

// A headless Chromium, its child process, driven through the Chrome DevTools
// Protocol over a WebSocket to its one page. Every wait runs the caller's
// event loop, so a server on the caller's thread keeps answering. The browser
// ends with this object, and with the test's process if that dies first.
class Chromium {
public:
    // The browser to run: $GASMIXER_CHROMIUM, else chromium on the PATH;
    // empty when there is none.
    static QString Executable();

    Chromium() = default;
    ~Chromium();
    Chromium(const Chromium&) = delete;
    Chromium& operator=(const Chromium&) = delete;

    // Starts the browser and connects to its page; false with `error` said.
    bool Start(QString& error, int timeoutMs = 60'000);

    // The command's result, or nothing with `error` said (the protocol's
    // error, or no answer within the time).
    std::optional<QJsonObject> Command(const QString& method, const QJsonObject& params = {},
                                       QString* error = nullptr, int timeoutMs = 30'000);
    // The value of a JavaScript expression, promises awaited; nothing with
    // `error` said when it threw.
    std::optional<QJsonValue> Evaluate(const QString& expression, QString* error = nullptr);
    // Polls the expression until it is true.
    bool WaitFor(const QString& expression, int timeoutMs = 30'000);

    bool Navigate(const QString& url);
    // A real mouse click at the middle of the element the selector finds.
    bool Click(const QString& selector, QString* error = nullptr);
    // Types the text into the element the selector finds.
    bool Type(const QString& selector, const QString& text);
    // The viewport of a desktop or a phone.
    bool SetViewport(int width, int height, double scale, bool mobile);
    // A PNG of the whole page, beyond the viewport too.
    QByteArray Screenshot();

    // What the browser wrote to its standard output and error, for a failure's message.
    QString Log() const { return log_; }

private:
    void Stop();
    bool WaitUntil(const std::function<bool()>& done, int timeoutMs);

    std::unique_ptr<QTemporaryDir> profile_;
    QProcess process_;
    QWebSocket socket_;
    QString log_;
    int nextId_ = 0;
    std::map<int, QJsonObject> answers_;
};

}  // namespace gasmixer::test
