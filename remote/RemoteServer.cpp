#include "remote/RemoteServer.h"

#include "mixer/MixturePlanInput.h"
#include "remote/BoundedTcpServer.h"
#include "program/ProgramFile.h"
#include "tools/PlanJson.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QUrlQuery>

#include <mutex>
#include <set>

namespace gasmixer {

using Status = QHttpServerResponder::StatusCode;

struct RemoteServer::Reply {
    std::mutex Mutex;
    RemoteServer* Server = nullptr;

    // Any thread.
    void Send(std::uint64_t id, CommandOutcome outcome)
    {
        const std::lock_guard lock(Mutex);
        if (!Server) return;
        QMetaObject::invokeMethod(
            Server, [server = Server, id, outcome = std::move(outcome)] { server->Answer(id, outcome); },
            Qt::QueuedConnection);
    }
};

namespace {

const std::set<QString> ApiPaths{"/api/v1/status",  "/api/v1/rows",           "/api/v1/events",
                                 "/api/v1/plan",    "/api/v1/mixture",        "/api/v1/mode",
                                 "/api/v1/program", "/api/v1/program/start",  "/api/v1/program/stop",
                                 "/metrics",        "/api/v1/openapi.json"};

QByteArray Json(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

void WriteJson(QHttpServerResponder& responder, const QByteArray& json, Status status = Status::Ok)
{
    responder.write(json, {{"Content-Type", "application/json"}, {"Cache-Control", "no-store"}}, status);
}

void WriteError(QHttpServerResponder& responder, Status status, const std::string& message,
                const std::vector<std::string>& lines = {})
{
    if (status == Status::Unauthorized)
        responder.write(ErrorJson(message, lines),
                        {{"Content-Type", "application/json"}, {"WWW-Authenticate", "Bearer"}}, status);
    else WriteJson(responder, ErrorJson(message, lines), status);
}

QByteArray Resource(const char* path)
{
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray{};
}

// The plan request of a query, as a JSON body: a_ppm, h2o_ppm and b_limit as numbers.
std::variant<MixtureBody, BodyError> MixtureOfQuery(const QUrlQuery& query)
{
    QJsonObject object;
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) {
        bool number = false;
        const double parsed = value.toDouble(&number);
        if (!number) return BodyError{400, key.toStdString() + ": must be a number"};
        object.insert(key, parsed);
    }
    return ParseMixtureBody(Json(object).toStdString());
}

}  // namespace

RemoteServer::RemoteServer(RemoteModel& model, RemoteHost host, QObject* parent)
    : QAbstractHttpServer(parent), model_(model), host_(std::move(host)), gate_(host_.clock),
      replies_(std::make_shared<Reply>())
{
    replies_->Server = this;
    model_.SetListener([this](const RemoteEvent& event) { streams_.Send(event); });
    // Events go out as Server-Sent Events; a WebSocket upgrade is closed at once.
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, [this] {
        while (hasPendingWebSocketConnections())
            nextPendingWebSocketConnection()->close(QWebSocketProtocol::CloseCodePolicyViolated,
                                                    "Use /api/v1/events (Server-Sent Events)");
    });
}

RemoteServer::~RemoteServer()
{
    model_.SetListener({});
    const std::lock_guard lock(replies_->Mutex);
    replies_->Server = nullptr;
}

std::optional<std::uint16_t> RemoteServer::Listen(const ListenAddress& address, std::string& error)
{
    // A body at its limit and its headers pass; more is never read whole.
    auto server = std::make_unique<BoundedTcpServer>(2 * MaxBodyBytes);
    if (!server->listen(QHostAddress(QString::fromStdString(address.Host)), address.Port)) {
        error = "Cannot listen on " + address.Host + ":" + std::to_string(address.Port) + ": " +
                server->errorString().toStdString();
        return std::nullopt;
    }
    const std::uint16_t port = server->serverPort();
    server->setParent(this);
    bind(server.release());
    return port;
}

bool RemoteServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    Route(request, responder);
    return true;
}

void RemoteServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    WriteError(responder, Status::NotFound, "Not found");
}

void RemoteServer::Route(const QHttpServerRequest& request, QHttpServerResponder& responder)
{
    const QString path = request.url().path();
    const bool get = request.method() == QHttpServerRequest::Method::Get;
    if (path == "/" || path == "/index.html") {
        if (!get) return WriteError(responder, Status::MethodNotAllowed, "Only GET");
        return responder.write(Resource(":/remote/dashboard.html"), {{"Content-Type", "text/html; charset=utf-8"},
                                                                     {"Content-Security-Policy",
                                                                      "default-src 'self'; style-src 'self' "
                                                                      "'unsafe-inline'; script-src 'self' "
                                                                      "'unsafe-inline'"}});
    }
    if (!ApiPaths.contains(path)) return WriteError(responder, Status::NotFound, "Not found");
    if (request.body().size() > MaxBodyBytes)
        return WriteError(responder, Status::PayloadTooLarge, "The body passes 64 KiB");

    const std::string client = request.remoteAddress().toString().toStdString();
    const AccessGate::Answer access = gate_.Check(client, request.value("Authorization").toStdString(),
                                                  get ? AccessNeeded::Read : AccessNeeded::Control);
    if (!access.Allowed()) return WriteError(responder, static_cast<Status>(access.Status), access.Reason);

    if (!get) return Control(request, responder, path.toStdString());
    if (path == "/api/v1/status") {
        // What this token may do, so that a page shows only the buttons it can use.
        QJsonObject status = model_.Status();
        status.insert("access", access.MayControl ? "control" : "read");
        return WriteJson(responder, Json(status));
    }
    if (path == "/api/v1/rows") {
        const QString after = request.query().queryItemValue("after");
        bool number = after.isEmpty();
        const int n = after.isEmpty() ? 0 : after.toInt(&number);
        if (!number || n < 0) return WriteError(responder, Status::BadRequest, "after: must be a whole number from 0");
        return WriteJson(responder, Json(model_.RowsAfter(n, MaxRowsPerReply)));
    }
    if (path == "/api/v1/events") {
        if (!streams_.Open(responder))
            WriteError(responder, Status::ServiceUnavailable, "Too many event streams are open");
        return;
    }
    if (path == "/api/v1/plan") {
        const auto body = MixtureOfQuery(request.query());
        if (const auto* error = std::get_if<BodyError>(&body))
            return WriteError(responder, static_cast<Status>(error->Status), error->Message);
        const MixerSnapshot& mixer = model_.Snapshot();
        if (mixer.GasA.empty() || mixer.GasB.empty())
            return WriteError(responder, Status::Conflict, "No gases are selected: choose them in the Setup tab");
        const MixtureBody& mixture = std::get<MixtureBody>(body);
        const PlanInput input = MixturePlanInput(mixer, mixture.GasAPpm, mixture.H2OPpm, mixture.GasBLimit);
        return WriteJson(responder,
                         QByteArray::fromStdString(PlanJson(input, PlanMixture(input), model_.Accuracy())));
    }
    if (path == "/metrics")
        return responder.write(QByteArray::fromStdString(model_.Metrics()),
                               {{"Content-Type", "text/plain; version=0.0.4; charset=utf-8"}});
    if (path == "/api/v1/openapi.json") return WriteJson(responder, Resource(":/remote/openapi.json"));
    WriteError(responder, Status::MethodNotAllowed, "Only POST or PUT");
}

void RemoteServer::Control(const QHttpServerRequest& request, QHttpServerResponder& responder,
                           const std::string& path)
{
    const std::string client = request.remoteAddress().toString().toStdString();
    const std::string body = request.body().toStdString();
    const bool post = request.method() == QHttpServerRequest::Method::Post;
    const bool put = request.method() == QHttpServerRequest::Method::Put;
    const auto refuse = [&](const BodyError& error) {
        WriteError(responder, static_cast<Status>(error.Status), error.Message);
    };

    if (path == "/api/v1/mode" && post) {
        const auto mode = ParseModeBody(body);
        if (const auto* error = std::get_if<BodyError>(&mode)) return refuse(*error);
        const ModeRequest wanted = std::get<ModeRequest>(mode);
        if (wanted != ModeRequest::Stop)
            if (const auto refusal = model_.OperationRefusal()) return refuse({409, *refusal});
        return PostForReply(responder, ModeCommand(wanted, client), wanted == ModeRequest::Stop);
    }
    if (path == "/api/v1/mixture" && post) {
        const auto mixture = ParseMixtureBody(body);
        if (const auto* error = std::get_if<BodyError>(&mixture)) return refuse(*error);
        const MixtureBody& wanted = std::get<MixtureBody>(mixture);
        if (const auto refusal = model_.OperationRefusal()) return refuse({409, *refusal});
        const MixerSnapshot& mixer = model_.Snapshot();
        if (wanted.GasBLimit && (*wanted.GasBLimit < mixer.GasBLimitMin || *wanted.GasBLimit > mixer.GasBLimitMax))
            return refuse({422, "b_limit: must be from " + std::to_string(mixer.GasBLimitMin) + " to " +
                                    std::to_string(mixer.GasBLimitMax) + " g/min"});
        return PostForReply(responder, ApplyMixtureCommand(wanted, client, model_.Accuracy()), false);
    }
    if (path == "/api/v1/program" && put) {
        const ParsedProgram parsed = ParseProgram(body);
        if (!parsed.Program)
            return refuse({422, "Line " + std::to_string(parsed.Error.Line) + ": " + parsed.Error.Reason});
        program_ = parsed.Program;
        return WriteJson(responder, Json({{"steps", static_cast<qint64>(program_->Steps.size())}}));
    }
    if (path == "/api/v1/program/start" && post) {
        if (!program_) return refuse({409, "No program: PUT one to /api/v1/program first"});
        if (const auto refusal = model_.OperationRefusal()) return refuse({409, *refusal});
        return PostForReply(responder, ProgramStartCommand(*program_, client), false);
    }
    if (path == "/api/v1/program/stop" && post) return PostForReply(responder, ProgramStopCommand(client), false);
    WriteError(responder, Status::MethodNotAllowed, "Method not allowed on " + path);
}

void RemoteServer::PostForReply(QHttpServerResponder& responder, RemoteCommand command, bool urgent)
{
    const std::uint64_t id = ++nextReply_;
    QTcpSocket* socket = responder.socket();
    // A client gone before its answer leaves nothing waiting.
    QMetaObject::Connection gone = connect(socket, &QObject::destroyed, this, [this, id] { waiting_.erase(id); });
    waiting_.emplace(id, Waiting{std::move(responder), gone});
    TMixer::Command run = [replies = replies_, id, command = std::move(command)](TMixer& mixer) {
        CommandOutcome outcome;
        try {
            outcome = command(mixer);
        } catch (const std::exception& e) {
            outcome = {500, ErrorJson(e.what())};
        }
        replies->Send(id, std::move(outcome));
    };
    TMixer& mixer = host_.mixer();
    if (urgent) mixer.PostUrgent(std::move(run));
    else mixer.Post(std::move(run));
}

void RemoteServer::Answer(std::uint64_t id, const CommandOutcome& outcome)
{
    const auto found = waiting_.find(id);
    if (found == waiting_.end()) return;
    disconnect(found->second.Gone);
    WriteJson(found->second.Responder, outcome.Json, static_cast<Status>(outcome.Status));
    waiting_.erase(found);
}

}  // namespace gasmixer
