/*
 * Runs a headless Chromium as a child process and drives its one page over the DevTools protocol.
 * Start launches the browser with a fresh temporary profile, reads the port it chose from the
 * profile folder, finds or opens a page target over HTTP and connects a WebSocket to it. Every
 * later call goes through Command, which sends a numbered request and waits for the answer with
 * that id to land in answers_; Evaluate, WaitFor and the input, viewport and screenshot helpers
 * are built on it. Stop, run by the destructor, closes the socket before ending the process and
 * deleting the profile.
 */
#include "tests/remote/Chromium.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>

namespace gasmixer::test {

namespace {

// Only the last 64 Ki characters of the browser's output are kept, so log_ stays bounded however
// much the browser prints.
constexpr qsizetype MaxLog = 64 * 1024;

QJsonObject Parse(const QByteArray& json) { return QJsonDocument::fromJson(json).object(); }

// A JavaScript string literal of the text.
QString Quoted(const QString& text)
{
    // Serializing a one-element JSON array and dropping its brackets leaves a JSON string literal
    // that JavaScript reads as a string: a"b becomes ["a\"b"], then "a\"b", so quotes and
    // backslashes in selectors and URLs are escaped.
    return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

}  // namespace

// When GASMIXER_CHROMIUM is set, only that name is looked up, with no fallback to the default
// names.
QString Chromium::Executable()
{
    const QString chosen = qEnvironmentVariable("GASMIXER_CHROMIUM");
    if (!chosen.isEmpty()) return QStandardPaths::findExecutable(chosen);
    for (const char* name : {"chromium", "chromium-browser"})
        if (const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name)); !path.isEmpty())
            return path;
    return {};
}

Chromium::~Chromium() { Stop(); }

bool Chromium::WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    // Events are processed while waiting, which is how socket messages, process output and network
    // replies arrive.
    return QTest::qWaitFor(done, timeoutMs);
}

bool Chromium::Start(QString& error, int timeoutMs)
{
    // One deadline covers the whole start, so each wait below gets only what is left of timeoutMs.
    const QDeadlineTimer deadline(timeoutMs);
    const QString executable = Executable();
    if (executable.isEmpty()) {
        error = "No chromium on the PATH";
        return false;
    }
    profile_ = std::make_unique<QTemporaryDir>();
    if (!profile_->isValid()) {
        error = "No temporary folder for the browser's profile";
        return false;
    }
    // Merging the channels lets the single readyRead handler collect both outputs for Log.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&process_, &QProcess::readyRead, &process_, [this] {
        log_ += QString::fromLocal8Bit(process_.readAll());
        if (log_.size() > MaxLog) log_ = log_.right(MaxLog);
    });
    // The browser dies with the test's process, should that end first.
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // --remote-debugging-port=0 makes the browser pick a free port and write it to
    // DevToolsActivePort inside the --user-data-dir profile, which is read below.
    process_.start(executable, {"--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                                "--no-first-run", "--no-default-browser-check", "--disable-extensions",
                                "--disable-background-networking", "--disable-component-update",
                                "--disable-sync", "--disable-breakpad", "--disable-crash-reporter", "--mute-audio",
                                "--password-store=basic",
                                "--remote-debugging-port=0", "--user-data-dir=" + profile_->path(),
                                "--window-size=1280,900", "about:blank"});
    // Ending as NotRunning, or still Starting at the deadline, counts as a failed start.
    if (!WaitUntil([this] { return process_.state() == QProcess::Running || process_.state() == QProcess::NotRunning; },
                   int(deadline.remainingTime())) ||
        process_.state() != QProcess::Running) {
        error = "Chromium did not start: " + process_.errorString();
        return false;
    }

    // The port it chose, once it listens: "PORT\n/devtools/browser/ID".
    const QString portFile = profile_->filePath("DevToolsActivePort");
    int port = 0;
    WaitUntil(
        [&] {
            QFile file(portFile);
            if (process_.state() != QProcess::Running || !file.open(QIODevice::ReadOnly)) return false;
            const QList<QByteArray> lines = file.readAll().split('\n');
            // Two lines means the newline after the port was written, so a half-written file is
            // not read as a port.
            port = lines.size() >= 2 ? lines[0].trimmed().toInt() : 0;
            return port > 0;
        },
        int(deadline.remainingTime()));
    if (port <= 0) {
        error = "Chromium told no DevTools port. Its output:\n" + log_;
        return false;
    }

    // The page's WebSocket.
    QNetworkAccessManager manager;
    QString pageSocket;
    // An existing page from GET /json/list is preferred; only when none is listed does PUT
    // /json/new open one.
    for (const char* method : {"GET", "PUT"}) {
        const QString path = std::string_view(method) == "GET" ? "/json/list" : "/json/new?about:blank";
        std::unique_ptr<QNetworkReply> reply(manager.sendCustomRequest(
            QNetworkRequest(QUrl(QString("http://127.0.0.1:%1%2").arg(port).arg(path))), method));
        WaitUntil([&] { return reply->isFinished(); }, int(deadline.remainingTime()));
        const QJsonDocument answer = QJsonDocument::fromJson(reply->readAll());
        // /json/new answers with one object rather than an array, so it is wrapped to be walked
        // the same way.
        const QJsonArray targets = answer.isArray() ? answer.array() : QJsonArray{answer.object()};
        for (const QJsonValue& value : targets) {
            const QJsonObject target = value.toObject();
            if (target.value("type").toString() == "page" && !target.value("webSocketDebuggerUrl").toString().isEmpty()) {
                pageSocket = target.value("webSocketDebuggerUrl").toString();
                break;
            }
        }
        if (!pageSocket.isEmpty()) break;
    }
    if (pageSocket.isEmpty()) {
        error = "Chromium listed no page";
        return false;
    }

    QObject::connect(&socket_, &QWebSocket::textMessageReceived, &socket_, [this](const QString& message) {
        const QJsonObject object = Parse(message.toUtf8());
        // Answers carry the command's id; events, unasked for, are left aside.
        if (object.contains("id")) answers_[object.value("id").toInt()] = object;
    });
    socket_.open(QUrl(pageSocket));
    if (!WaitUntil([this] { return socket_.state() == QAbstractSocket::ConnectedState; },
                   int(deadline.remainingTime()))) {
        error = "No DevTools connection to " + pageSocket + ": " + socket_.errorString();
        return false;
    }
    return true;
}

std::optional<QJsonObject> Chromium::Command(const QString& method, const QJsonObject& params, QString* error,
                                             int timeoutMs)
{
    // Ids start at 1 and rise, so each command has its own slot in answers_.
    const int id = ++nextId_;
    socket_.sendTextMessage(QString::fromUtf8(
        QJsonDocument(QJsonObject{{"id", id}, {"method", method}, {"params", params}}).toJson(QJsonDocument::Compact)));
    // A dropped connection ends the wait early and is reported below as no answer.
    const bool answered = WaitUntil(
        [&] { return answers_.contains(id) || socket_.state() != QAbstractSocket::ConnectedState; }, timeoutMs);
    const auto found = answers_.find(id);
    if (!answered || found == answers_.end()) {
        if (error) *error = method + ": no answer from the browser";
        return std::nullopt;
    }
    const QJsonObject answer = found->second;
    // A taken answer is removed, so answers_ holds only uncollected ones.
    answers_.erase(found);
    if (answer.contains("error")) {
        if (error) *error = method + ": " + answer.value("error").toObject().value("message").toString();
        return std::nullopt;
    }
    return answer["result"].toObject();
}

std::optional<QJsonValue> Chromium::Evaluate(const QString& expression, QString* error)
{
    // awaitPromise resolves a returned promise before answering, and returnByValue sends the value
    // as JSON rather than a remote object reference.
    const auto result = Command("Runtime.evaluate",
                                {{"expression", expression}, {"awaitPromise", true}, {"returnByValue", true}}, error);
    if (!result) return std::nullopt;
    if (result->contains("exceptionDetails")) {
        if (error) {
            // The exception's description is preferred; the details' text is the fallback when it
            // is empty.
            const QJsonObject details = result->value("exceptionDetails").toObject();
            *error = details.value("exception").toObject().value("description").toString();
            if (error->isEmpty()) *error = details.value("text").toString();
        }
        return std::nullopt;
    }
    // An undefined result has no value field and yields an undefined QJsonValue, which reads as
    // false.
    return result->value("result").toObject().value("value");
}

bool Chromium::WaitFor(const QString& expression, int timeoutMs)
{
    // The deadline is checked only after each try, so a zero timeout still gets one; each try may
    // itself wait up to Command's 30 s, so the whole call can run past timeoutMs.
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const auto value = Evaluate(expression);
        if (value && value->toBool()) return true;
        if (deadline.hasExpired()) return false;
        QTest::qWait(100);
    }
}

bool Chromium::Navigate(const QString& url)
{
    if (!Command("Page.navigate", {{"url", url}})) return false;
    // Page.navigate answers before the load ends, so this waits for the exact URL, in the form
    // location.href reports it, to be complete.
    return WaitFor(QString("location.href === %1 && document.readyState === 'complete'")
                       .arg(Quoted(url)));
}

bool Chromium::Click(const QString& selector, QString* error)
{
    // The element is scrolled to the middle of the viewport first, so its rectangle's centre is in
    // the viewport coordinates dispatchMouseEvent uses: x 100 and width 40 give x 120. No element,
    // or a zero width or height, gives null.
    const auto where = Evaluate(QString("(() => { const e = document.querySelector(%1); if (!e) return null;"
                                        " e.scrollIntoView({block: 'center'}); const r = e.getBoundingClientRect();"
                                        " return r.width > 0 && r.height > 0 ? {x: r.x + r.width / 2, y: r.y + r.height / 2}"
                                        " : null; })()")
                                    .arg(Quoted(selector)),
                                error);
    if (!where || !where->isObject()) {
        // An error already set by a thrown expression is kept.
        if (error && error->isEmpty()) *error = selector + ": no visible element";
        return false;
    }
    const double x = where->toObject().value("x").toDouble();
    const double y = where->toObject().value("y").toDouble();
    // A move precedes the press and release as with a real mouse; only those two carry the left
    // button and a click count of 1.
    for (const char* type : {"mouseMoved", "mousePressed", "mouseReleased"}) {
        QJsonObject event{{"type", type}, {"x", x}, {"y", y}};
        if (std::string_view(type) != "mouseMoved") {
            event.insert("button", "left");
            event.insert("clickCount", 1);
        }
        if (!Command("Input.dispatchMouseEvent", event, error)) return false;
    }
    return true;
}

bool Chromium::Type(const QString& selector, const QString& text)
{
    const auto focused =
        Evaluate(QString("(() => { const e = document.querySelector(%1); if (!e) return false; e.focus();"
                         " return document.activeElement === e; })()")
                     .arg(Quoted(selector)));
    // insertText goes to the focused element, at its caret, and does not clear text already in the
    // field.
    return focused && focused->toBool() && Command("Input.insertText", {{"text", text}});
}

bool Chromium::SetViewport(int width, int height, double scale, bool mobile)
{
    // scale is the device pixel ratio.
    if (!Command("Emulation.setDeviceMetricsOverride",
                 {{"width", width}, {"height", height}, {"deviceScaleFactor", scale}, {"mobile", mobile}}))
        return false;
    // Two frames: the layout and what the page draws on a resize are done.
    return WaitFor("new Promise(done => requestAnimationFrame(() => requestAnimationFrame(() => done(true))))");
}

QByteArray Chromium::Screenshot()
{
    const auto metrics = Command("Page.getLayoutMetrics");
    if (!metrics) return {};
    // contentSize is the fallback when the answer lacks cssContentSize.
    QJsonObject size = metrics->value("cssContentSize").toObject();
    if (size.isEmpty()) size = metrics->value("contentSize").toObject();
    const auto shot = Command("Page.captureScreenshot",
                              {{"format", "png"},
                               {"captureBeyondViewport", true},
                               {"clip", QJsonObject{{"x", 0},
                                                    {"y", 0},
                                                    {"width", size["width"].toDouble()},
                                                    {"height", size["height"].toDouble()},
                                                    {"scale", 1}}}});
    // Any failure gives an empty array.
    return shot ? QByteArray::fromBase64(shot->value("data").toString().toLatin1()) : QByteArray{};
}

void Chromium::Stop()
{
    // Handlers go first so nothing lands in answers_ during teardown.
    QObject::disconnect(&socket_, nullptr, nullptr, nullptr);
    socket_.abort();
    if (process_.state() != QProcess::NotRunning) {
        // A terminated browser ends its own helpers; a stuck one is killed.
        process_.terminate();
        // terminate sends SIGTERM; after 10 s SIGKILL follows, with up to 10 s more to exit.
        if (!WaitUntil([this] { return process_.state() == QProcess::NotRunning; }, 10'000)) {
            process_.kill();
            WaitUntil([this] { return process_.state() == QProcess::NotRunning; }, 10'000);
        }
    }
    // The readyRead handler captures this, so it is disconnected before the object goes away.
    QObject::disconnect(&process_, nullptr, nullptr, nullptr);
    // Resetting the QTemporaryDir deletes the profile folder.
    profile_.reset();
}

}  // namespace gasmixer::test
