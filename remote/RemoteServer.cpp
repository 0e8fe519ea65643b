/*
 * Answers each HTTP request on the server's own thread after a fixed chain of checks:
 * handleRequest screens upgrades, closed or streaming sockets, requests queued behind a pending
 * command, framing and the Host header. Route then matches the path, answers OPTIONS and 405,
 * serves the dashboard's files, checks the body size and the token, and hands reads to Read and
 * changes to Control. Reads are answered at once from model_. Most changes become commands given
 * to host_.post under an id kept in waiting_, and the callback of each hands its outcome to the
 * shared ReplyChannel. The channel queues Answer back onto this thread, where the waiting exchange
 * is finally sent.
 */
#include "remote/RemoteServer.h"

#include "json/PlanJson.h"
#include "mixer/MixturePlanInput.h"
#include "program/ProgramFile.h"
#include "remote/RequestChecks.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTcpSocket>
#include <QUrlQuery>

#include <array>
#include <mutex>

namespace gasmixer {

using Method = QHttpServerRequest::Method;

// Shared by the server and every command still on its way; the mutex makes the null test and the
// queued call one step against the destructor clearing Server, so no call is queued for a server
// already gone.
struct RemoteServer::ReplyChannel {
    std::mutex Mutex;
    RemoteServer* Server = nullptr;

    // Any thread.
    void Send(std::uint64_t id, CommandOutcome outcome)
    {
        const std::lock_guard lock(Mutex);
        if (!Server) return;
        // A queued call with the server as context runs Answer in the server's thread, so waiting_
        // is only touched there, whichever thread called Send.
        QMetaObject::invokeMethod(
            Server, [server = Server, id, outcome = std::move(outcome)] { server->Answer(id, outcome); },
            Qt::QueuedConnection);
    }
};

namespace {

// Every path served and the methods it takes besides OPTIONS (a GET takes a
// HEAD too); the dashboard's own files need no token.
struct RouteEntry {
    const char* Path;
    QHttpServerRequest::Methods Methods;
    bool Public = false;
};

// Matched by exact path only, so a trailing slash or another case gives 404. Read and Control pick
// their branch by path again, so a new entry needs its branch there too.
const std::array Routes{
    RouteEntry{"/", Method::Get, true},
    RouteEntry{"/index.html", Method::Get, true},
    RouteEntry{"/dashboard.js", Method::Get, true},
    RouteEntry{"/dashboard.css", Method::Get, true},
    RouteEntry{"/api/v1/status", Method::Get},
    RouteEntry{"/api/v1/rows", Method::Get},
    RouteEntry{"/api/v1/events", Method::Get},
    RouteEntry{"/api/v1/plan", Method::Get},
    RouteEntry{"/api/v1/mixture", Method::Post},
    RouteEntry{"/api/v1/mode", Method::Post},
    RouteEntry{"/api/v1/program", Method::Put},
    RouteEntry{"/api/v1/program/start", Method::Post},
    RouteEntry{"/api/v1/program/stop", Method::Post},
    RouteEntry{"/metrics", Method::Get},
    RouteEntry{"/api/v1/openapi.json", Method::Get},
};

const RouteEntry* FindRoute(const QString& path)
{
    for (const RouteEntry& route : Routes)
        if (path == QLatin1StringView(route.Path)) return &route;
    return nullptr;
}

// A GET route gives "GET, HEAD, OPTIONS"; a POST route gives "POST, OPTIONS".
QByteArray AllowHeader(const RouteEntry& route)
{
    QByteArray allow;
    if (route.Methods.testFlag(Method::Get)) allow += "GET, HEAD, ";
    if (route.Methods.testFlag(Method::Post)) allow += "POST, ";
    if (route.Methods.testFlag(Method::Put)) allow += "PUT, ";
    return allow + "OPTIONS";
}

QByteArray Json(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

// A missing or unreadable resource gives an empty body, which callers still send with status 200.
QByteArray Resource(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray{};
}

// The dashboard's page, script and style. The page may run only its own
// script and style, and only as a page of its own, never inside another.
HttpResponse PublicFile(const QString& path)
{
    if (path == "/dashboard.js") return {200, "text/javascript; charset=utf-8", Resource(":/remote/dashboard.js"), {}};
    if (path == "/dashboard.css") return {200, "text/css; charset=utf-8", Resource(":/remote/dashboard.css"), {}};
    // Both "/" and "/index.html" fall through to the page, and only the page carries a
    // Content-Security-Policy header.
    return {200,
            "text/html; charset=utf-8",
            Resource(":/remote/dashboard.html"),
            {{"Content-Security-Policy", "default-src 'self'; base-uri 'none'; frame-ancestors 'none'"}}};
}

// The plan request of a query, as a JSON body: a_ppm, h2o_ppm and b_limit as numbers.
std::variant<MixtureBody, BodyError> MixtureOfQuery(const QUrlQuery& query)
{
    // Each item must parse as a number, so "?a_ppm=abc" is refused here with 400. A repeated name
    // keeps its last value. Unknown names and ranges are left to ParseMixtureBody, so
    // "?a_ppm=2000&b_limit=0.5" is judged exactly as the body {"a_ppm":2000,"b_limit":0.5} would
    // be.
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
      replies_(std::make_shared<ReplyChannel>())
{
    replies_->Server = this;
    // Every model event goes to the open event streams; the destructor clears this first, so the
    // model never calls a server that is gone.
    model_.SetListener([this](const RemoteEvent& event) { streams_.Send(event); });
    // Qt warns on standard error of every upgrade it is refused, so any
    // client could flood a service's log; each refusal is answered anyway.
    QLoggingCategory::setFilterRules("qt.httpserver.warning=false");
}

RemoteServer::~RemoteServer()
{
    model_.SetListener({});
    // Taking the lock waits out any Send under way. Commands still pending keep the channel alive
    // through their own shared_ptr and find Server null.
    const std::lock_guard lock(replies_->Mutex);
    replies_->Server = nullptr;
}

std::optional<std::uint16_t> RemoteServer::Listen(const ListenAddress& address, std::string& error)
{
    // Owned here until listen succeeds, so a failure frees it and leaves connections_ and
    // listenHost_ as they were.
    auto server = std::make_unique<HttpConnections>(host_.limits, host_.clock);
    if (!server->listen(QHostAddress(QString::fromStdString(address.Host)), address.Port)) {
        error = "Cannot listen on " + address.Host + ":" + std::to_string(address.Port) + ": " +
                server->errorString().toStdString();
        return std::nullopt;
    }
    const std::uint16_t port = server->serverPort();
    server->setParent(this);
    connections_ = server.get();
    listenHost_ = address.Host;
    bind(server.release());
    return port;
}

bool RemoteServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    // Told that an upgrade was handled, Qt gives its socket to a WebSocket
    // server behind the handler's back: never handled, it is refused in
    // missingHandler instead.
    if (AsksUpgrade(request.headers())) return false;
    // Nothing more is answered on a closing connection or an event stream.
    if (socket->state() != QAbstractSocket::ConnectedState || connections_->IsStreaming(socket)) return true;
    // Answers go in the order of the requests: one sent on behind a command
    // still running is not answered, and its connection ends after that
    // command's answer.
    for (auto& [id, waiting] : waiting_)
        if (waiting.Pending.Responder.socket() == socket) {
            waiting.Pending.Close = true;
            return true;
        }

    // connections_ is set by Listen before bind, so it exists for every request that reaches this
    // point.
    connections_->Handling(socket);
    // Close comes from KeepsAlive: for example, an HTTP/1.0 request without "Connection:
    // keep-alive" ends its connection.
    Exchange exchange{makeResponder(request, socket), request.method() == Method::Head,
                      !KeepsAlive(request.headers(), connections_->SpeaksHttp10(socket))};
    if (const auto error = FramingError(request.headers())) {
        exchange.Close = true;
        Send(exchange, ErrorResponse(400, *error));
    } else if (!HostAllowed(request.value("Host").toStdString(), listenHost_)) {
        // The connection stays open after a 421 unless the exchange already asks to close.
        Send(exchange, ErrorResponse(421, "Host: this server answers to its own address only"));
    } else {
        Route(request, exchange);
    }
    return true;
}

void RemoteServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    if (socket->state() != QAbstractSocket::ConnectedState) return;
    // Only upgrades turned down in handleRequest arrive here, and each one's connection always
    // ends with the answer.
    Exchange exchange{makeResponder(request, socket), false, true};
    Send(exchange, ErrorResponse(400, "Protocol upgrades are not served: events come as Server-Sent Events "
                                      "from /api/v1/events"));
}

void RemoteServer::Send(Exchange& exchange, const HttpResponse& response)
{
    QTcpSocket* socket = exchange.Responder.socket();
    WriteResponse(exchange.Responder, response, exchange.Head, exchange.Close);
    // When the connection is kept, connections_ is told the socket was answered.
    if (exchange.Close) socket->disconnectFromHost();
    else connections_->Answered(socket);
}

void RemoteServer::Route(const QHttpServerRequest& request, Exchange& exchange)
{
    const QString path = request.url().path();
    const RouteEntry* route = FindRoute(path);
    if (!route) return Send(exchange, ErrorResponse(404, "Not found"));
    const Method method = request.method();
    // OPTIONS is answered before the method and token checks, so it needs no token.
    if (method == Method::Options) return Send(exchange, {204, {}, {}, {{"Allow", AllowHeader(*route)}}});
    const bool reads = method == Method::Get || method == Method::Head;
    // HEAD is tested as GET. For example, a PUT to /api/v1/status gets 405 with "Allow: GET, HEAD,
    // OPTIONS".
    if (!route->Methods.testFlag(reads ? Method::Get : method)) {
        HttpResponse refusal = ErrorResponse(405, "Method not allowed on " + path.toStdString());
        refusal.Headers.emplace_back("Allow", AllowHeader(*route));
        return Send(exchange, refusal);
    }
    if (route->Public) return Send(exchange, PublicFile(path));
    // Size is checked before the token, so a 70 000-byte body gets 413 whatever its Authorization
    // header.
    if (request.body().size() > MaxBodyBytes) return Send(exchange, ErrorResponse(413, "The body passes 64 KiB"));

    const std::string client = request.remoteAddress().toString().toStdString();
    const AccessGate::Answer access = gate_.Check(client, request.value("Authorization").toStdString(),
                                                  reads ? AccessNeeded::Read : AccessNeeded::Control);
    if (!access.Allowed()) return Send(exchange, ErrorResponse(access.Status, access.Reason));
    if (reads) return Read(request, exchange, path, access.MayControl);
    // Every route that is neither read nor public takes POST or PUT and needs control access.
    Control(request, exchange, path.toStdString());
}

void RemoteServer::Read(const QHttpServerRequest& request, Exchange& exchange, const QString& path, bool mayControl)
{
    if (path == "/api/v1/status") {
        // What this token may do, so that a page shows only the buttons it can use.
        QJsonObject status = model_.Status();
        status.insert("access", mayControl ? "control" : "read");
        return Send(exchange, JsonResponse(Json(status)));
    }
    if (path == "/api/v1/rows") {
        const QString after = request.query().queryItemValue("after");
        // A missing or empty "after" means 0. Text, a negative value, or a number too large for
        // int (toInt fails) gives 400. For example, "?after=5" asks RowsAfter(5, 10000).
        bool number = after.isEmpty();
        const int n = after.isEmpty() ? 0 : after.toInt(&number);
        if (!number || n < 0) return Send(exchange, ErrorResponse(400, "after: must be a whole number from 0"));
        return Send(exchange, JsonResponse(Json(model_.RowsAfter(n, MaxRowsPerReply))));
    }
    if (path == "/api/v1/events") {
        // HEAD sends only the headers and opens no stream, so the connection stays free for more
        // requests.
        if (exchange.Head)
            return Send(exchange, {200, "text/event-stream; charset=utf-8", {}, {{"Cache-Control", "no-cache"}}});
        QTcpSocket* socket = exchange.Responder.socket();
        if (!streams_.Open(exchange.Responder))
            return Send(exchange, ErrorResponse(503, "Too many event streams are open"));
        // Once it is marked as streaming, handleRequest answers nothing more on this socket.
        return connections_->Streaming(socket);
    }
    if (path == "/api/v1/plan") {
        // Query errors come before the gas check. The plan is worked out right here from the
        // snapshot, with no command posted.
        const auto body = MixtureOfQuery(request.query());
        if (const auto* error = std::get_if<BodyError>(&body))
            return Send(exchange, ErrorResponse(error->Status, error->Message));
        const MixerSnapshot& mixer = model_.Snapshot();
        if (mixer.GasA.empty() || mixer.GasB.empty())
            return Send(exchange, ErrorResponse(409, "No gases are selected: choose them in the Setup tab"));
        const MixtureBody& mixture = std::get<MixtureBody>(body);
        const PlanInput input = MixturePlanInput(mixer, mixture.GasAPpm, mixture.H2OPpm, mixture.GasBLimit);
        return Send(exchange, JsonResponse(QByteArray::fromStdString(
                                  PlanJson(input, PlanMixture(input), model_.Accuracy()))));
    }
    // This is the content type of the Prometheus text exposition format.
    if (path == "/metrics")
        return Send(exchange, {200, "text/plain; version=0.0.4; charset=utf-8",
                               QByteArray::fromStdString(model_.Metrics()), {}});
    // The only other GET route that is not public is /api/v1/openapi.json, so it is the one served
    // here.
    Send(exchange, JsonResponse(Resource(":/remote/openapi.json")));
}

void RemoteServer::Control(const QHttpServerRequest& request, Exchange& exchange, const std::string& path)
{
    const std::string client = request.remoteAddress().toString().toStdString();
    const std::string body = request.body().toStdString();
    const auto refuse = [&](const BodyError& error) { Send(exchange, ErrorResponse(error.Status, error.Message)); };

    if (path == "/api/v1/mode") {
        const auto mode = ParseModeBody(body);
        if (const auto* error = std::get_if<BodyError>(&mode)) return refuse(*error);
        const ModeRequest wanted = std::get<ModeRequest>(mode);
        // Stop skips OperationRefusal, so a refusal there never blocks stopping; flush and bypass
        // are refused with 409.
        if (wanted != ModeRequest::Stop)
            if (const auto refusal = model_.OperationRefusal()) return refuse({409, *refusal});
        return PostForReply(exchange, ModeCommand(wanted, client));
    }
    if (path == "/api/v1/mixture") {
        const auto mixture = ParseMixtureBody(body);
        if (const auto* error = std::get_if<BodyError>(&mixture)) return refuse(*error);
        const MixtureBody& wanted = std::get<MixtureBody>(mixture);
        if (const auto refusal = model_.OperationRefusal()) return refuse({409, *refusal});
        const MixerSnapshot& mixer = model_.Snapshot();
        // Checked against the snapshot's current bounds; for example, with a maximum of 2, a
        // b_limit of 3 gives 422.
        if (wanted.GasBLimit && (*wanted.GasBLimit < mixer.GasBLimitMin || *wanted.GasBLimit > mixer.GasBLimitMax))
            return refuse({422, "b_limit: must be from " + std::to_string(mixer.GasBLimitMin) + " to " +
                                    std::to_string(mixer.GasBLimitMax) + " g/min"});
        return PostForReply(exchange, ApplyMixtureCommand(wanted, client, model_.Accuracy()));
    }
    if (path == "/api/v1/program") {
        const ParsedProgram parsed = ParseProgram(body);
        if (!parsed.Program)
            return refuse({422, "Line " + std::to_string(parsed.Error.Line) + ": " + parsed.Error.Reason});
        // A program that fails to parse keeps the one stored before. A stored one is answered at
        // once with its step count, and no command is posted.
        program_ = parsed.Program;
        return Send(exchange, JsonResponse(Json({{"steps", static_cast<qint64>(program_->Steps.size())}})));
    }
    if (path == "/api/v1/program/start") {
        if (!program_) return refuse({409, "No program: PUT one to /api/v1/program first"});
        if (const auto refusal = model_.OperationRefusal()) return refuse({409, *refusal});
        return PostForReply(exchange, ProgramStartCommand(*program_, client));
    }
    // The only control path left is /api/v1/program/stop.
    PostForReply(exchange, ProgramStopCommand(client));
}

void RemoteServer::PostForReply(Exchange& exchange, RemoteCommand command)
{
    // Ids start at 1 and grow by one per command.
    const std::uint64_t id = ++nextReply_;
    QTcpSocket* socket = exchange.Responder.socket();
    // A client gone before its answer leaves nothing waiting.
    QMetaObject::Connection gone = connect(socket, &QObject::destroyed, this, [this, id] { waiting_.erase(id); });
    waiting_.emplace(id, Waiting{std::move(exchange), gone});
    // The callback holds the channel, not this, so it may outlive the server. A failure and any
    // exception from answer become a FailureOutcome, so every command sends exactly one outcome.
    host_.post(std::move(command.Command),
                       [replies = replies_, id, answer = std::move(command.Answer)](const CommandResult& result) {
                           CommandOutcome outcome;
                           try {
                               outcome = result.Failure ? FailureOutcome(*result.Failure) : answer(result);
                           } catch (const std::exception& e) {
                               outcome = FailureOutcome(e.what());
                           }
                           replies->Send(id, std::move(outcome));
                       });
}

void RemoteServer::Answer(std::uint64_t id, const CommandOutcome& outcome)
{
    const auto found = waiting_.find(id);
    if (found == waiting_.end()) return;
    // The destroyed link is dropped before the entry goes, so it cannot erase a later entry.
    disconnect(found->second.Gone);
    Exchange exchange = std::move(found->second.Pending);
    waiting_.erase(found);
    // A Close set by handleRequest while this was waiting makes Send end the connection after this
    // answer.
    if (exchange.Responder.socket()->state() == QAbstractSocket::ConnectedState)
        Send(exchange, JsonResponse(outcome.Json, outcome.Status));
}

}  // namespace gasmixer
