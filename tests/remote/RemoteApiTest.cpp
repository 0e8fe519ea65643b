// The remote API against a mixer on the in-process simulator, through a real
// HTTP client: every endpoint, who may do what, bad input, a Stop that
// reaches the relay board and the live events of a short run.
#include "tests/remote/RemoteFixture.h"

#include <QJsonArray>
#include <QTcpSocket>

#include <algorithm>

namespace gasmixer::test {
namespace {

// The header row of every uploaded program; each line below carries the same five ";"-separated
// fields, and an empty field, as b_limit in "mixture;1000;0;;10", is left blank.
constexpr const char* ProgramHeader = "step;a_ppm;h2o_ppm;b_limit;minutes\n";

bool Contains(const std::vector<std::string>& lines, const std::string& line)
{
    // Only an exact whole-line match counts.
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

using RemoteApiTest = RemoteFixture;

// One scenario whose steps build on each other: plan, apply, read rows and metrics, bypass, then
// load, start and stop a program.
TEST_F(RemoteApiTest, EachEndpointAnswersAndCommandsActAsTheOperatorsOwn)
{
    Ready();
    // Read with the read token, so "access" below must say "read"; the same call with the control
    // token must say "control".
    const QJsonObject status = Get("/api/v1/status").Json();
    EXPECT_NE(status["mode"].toString(), "Dilution");
    EXPECT_TRUE(status["equipment"].toObject()["validated"].toBool());
    EXPECT_EQ(status["equipment"].toObject()["gas_a"].toString(), "O2");
    EXPECT_FALSE(status["version"].toString().isEmpty());
    // Nothing has been produced before any mixture is applied.
    EXPECT_TRUE(status["produced"].isNull());
    EXPECT_EQ(status["access"].toString(), "read");
    EXPECT_EQ(http->Get("/api/v1/status", settings.ControlToken).Json()["access"].toString(), "control");

    const HttpAnswer plan = Get("/api/v1/plan?a_ppm=2000&h2o_ppm=0");
    EXPECT_EQ(plan.Status, 200);
    EXPECT_FALSE(plan.Json()["method"].isNull());
    EXPECT_TRUE(plan.Json()["uncertainty"].isObject());
    // A plan only computes; the mode must still not be Dilution afterwards.
    EXPECT_NE(Get("/api/v1/status").Json()["mode"].toString(), "Dilution") << "a plan applies nothing";

    const HttpAnswer applied = Post("/api/v1/mixture", R"({"a_ppm":2000,"h2o_ppm":0})");
    ASSERT_EQ(applied.Status, 200) << applied.Body.constData();
    EXPECT_EQ(applied.Json()["method"], plan.Json()["method"]) << "the reply holds the adopted plan";
    // The Debug tab line names the client's address and the command, showing it went through the
    // operator's own path.
    EXPECT_TRUE(Contains(debug.Lines(), "Remote 127.0.0.1: Apply Mixture 2000 ppm A"));
    ASSERT_TRUE(WaitForMode("Dilution"));
    // The produced values appear only after the mixer has run in Dilution for a while, so they are
    // polled for up to 30 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Get("/api/v1/status").Json()["produced"].isNull(); }, 30'000));
    const QJsonObject produced = Get("/api/v1/status").Json()["produced"].toObject();
    EXPECT_TRUE(produced.contains("a_ppm"));
    EXPECT_TRUE(produced.contains("a_expanded_uncertainty_ppm"));
    EXPECT_EQ(Get("/api/v1/status").Json()["requested"].toObject()["a_ppm"].toInt(), 2000);
    EXPECT_TRUE(Get("/api/v1/status").Json()["auto_stop"].isString());

    const QJsonObject rows = Get("/api/v1/rows?after=0").Json();
    ASSERT_FALSE(rows["rows"].toArray().isEmpty());
    const QJsonObject last = rows["rows"].toArray().last().toObject();
    EXPECT_EQ(last["Mode"].toString(), "Dilution");
    EXPECT_TRUE(last["Time"].isString());
    EXPECT_TRUE(last.contains("A ppm")) << "named by the table's columns";
    // "next" is the number of the last row returned; asking for rows after it yields none.
    EXPECT_EQ(rows["next"].toInt(), last["row"].toInt());
    EXPECT_TRUE(Get(QString("/api/v1/rows?after=%1").arg(rows["next"].toInt())).Json()["rows"].toArray().isEmpty());

    const HttpAnswer metrics = Get("/metrics");
    EXPECT_EQ(metrics.Status, 200);
    // Metrics are text with one series per line, its labels in braces and its value after a space,
    // each line ending in a newline.
    EXPECT_TRUE(metrics.Body.contains("gasmixer_mode{mode=\"Dilution\"} 1\n"));
    EXPECT_TRUE(metrics.Body.contains("gasmixer_requested_ppm{species=\"A\"} 2000\n"));
    EXPECT_TRUE(metrics.Body.contains("gasmixer_tick_duration_seconds_count"));

    // The mode is asked for in lower case and answered by its state name.
    EXPECT_EQ(Post("/api/v1/mode", R"({"mode":"bypass"})").Json()["mode"].toString(), "Bypass");
    EXPECT_TRUE(Contains(debug.Lines(), "Remote 127.0.0.1: Bypass"));

    const HttpAnswer loaded =
        http->Call("PUT", "/api/v1/program", settings.ControlToken, QByteArray(ProgramHeader) + "mixture;1000;0;;10\n",
                   "text/plain");
    ASSERT_EQ(loaded.Status, 200) << loaded.Body.constData();
    const HttpAnswer started = Post("/api/v1/program/start", {});
    ASSERT_EQ(started.Status, 200) << started.Body.constData();
    // Starting is queued to the mixer's thread, so the running flag is polled rather than read
    // once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Get("/api/v1/status").Json()["program"].toObject()["running"].toBool(); },
                                30'000));
    EXPECT_EQ(Post("/api/v1/program/stop", {}).Status, 200);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !Get("/api/v1/status").Json()["program"].toObject()["running"].toBool(); }, 30'000));

    EXPECT_EQ(Get("/api/v1/openapi.json").Json()["openapi"].toString(), "3.0.3");
    // No token at all: the dashboard page must still be served as HTML.
    const HttpAnswer page = http->Call("GET", "/");
    EXPECT_EQ(page.Status, 200) << "the dashboard carries no token";
    EXPECT_TRUE(page.ContentType.startsWith("text/html"));
}

// Wrong is a well-formed but unknown token of 64 'f' characters.
enum class Token { None, Wrong, Read, Control };

struct AccessCase {
    const char* name;
    Token token;
    QByteArray method;
    const char* path;
    QByteArray body;
    // Copied into settings.AllowControl and applied before the mixer's thread starts.
    bool allowControl;
    int status;
};

class RemoteAccessMatrix : public RemoteFixture, public ::testing::WithParamInterface<AccessCase> {};

TEST_P(RemoteAccessMatrix, AnswersAsTheTableSays)
{
    const AccessCase& c = GetParam();
    // The equipment is never validated in these cases, so the status checks access only; a Stop
    // and a program upload still answer 200 with control.
    settings.AllowControl = c.allowControl;
    remote.Apply(settings);
    Run();
    // Each Token kind picks a string: empty for None, 64 'f' for Wrong, or one of the fixture's
    // two tokens.
    const std::string token = c.token == Token::None    ? std::string{}
                              : c.token == Token::Wrong ? std::string(64, 'f')
                              : c.token == Token::Read  ? settings.ReadToken
                                                        : settings.ControlToken;
    // Every row goes as text/plain, which the program upload needs.
    const HttpAnswer answer = http->Call(c.method, c.path, token, c.body, "text/plain");
    EXPECT_EQ(answer.Status, c.status) << answer.Body.constData();
}

// Five cases per endpoint. For PostMode: NoToken 401, WrongToken 401, ReadToken 403, ControlToken
// 200, and ControlTokenControlOff 403 because it is not a GET; GetStatus keeps 200 with control
// off.
#define ACCESS_ROWS(Name, Method, Path, Body, ReadStatus, ControlStatus)                                   \
    AccessCase{Name "NoToken", Token::None, Method, Path, Body, true, 401},                               \
        AccessCase{Name "WrongToken", Token::Wrong, Method, Path, Body, true, 401},                        \
        AccessCase{Name "ReadToken", Token::Read, Method, Path, Body, true, ReadStatus},                   \
        AccessCase{Name "ControlToken", Token::Control, Method, Path, Body, true, ControlStatus},          \
        AccessCase{Name "ControlTokenControlOff", Token::Control, Method, Path, Body, false,              \
                   std::string_view(Method) == "GET" ? ControlStatus : 403}

// Each case's name becomes its test's name, so a failing row is named in the output.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemoteAccessMatrix,
    ::testing::Values(ACCESS_ROWS("GetStatus", "GET", "/api/v1/status", "", 200, 200),
                      ACCESS_ROWS("GetMetrics", "GET", "/metrics", "", 200, 200),
                      ACCESS_ROWS("PostMode", "POST", "/api/v1/mode", R"({"mode":"stop"})", 403, 200),
                      ACCESS_ROWS("PutProgram", "PUT", "/api/v1/program", QByteArray(ProgramHeader) + "stop;;;;0\n", 403,
                                  200)),
    [](const auto& info) { return std::string(info.param.name); });

struct BadInputCase {
    const char* name;
    QByteArray method;
    const char* path;
    QByteArray body;
    int status;
    // A fragment that must appear in the answer's "error" text.
    const char* says;
};

class RemoteBadInput : public RemoteFixture, public ::testing::WithParamInterface<BadInputCase> {};

TEST_P(RemoteBadInput, GetsAClearErrorAndChangesNothing)
{
    const BadInputCase& c = GetParam();
    Ready();
    const HttpAnswer answer = http->Call(c.method, c.path, settings.ControlToken, c.body, "application/json");
    EXPECT_EQ(answer.Status, c.status) << answer.Body.constData();
    EXPECT_NE(answer.Json()["error"].toString().indexOf(c.says), -1) << answer.Body.constData();
    // No mode change and no Debug line starting "Remote " show the refused input reached nothing.
    EXPECT_NE(Get("/api/v1/status").Json()["mode"].toString(), "Dilution");
    for (const std::string& line : debug.Lines()) EXPECT_EQ(line.rfind("Remote ", 0), std::string::npos) << line;
}

// Syntax, unknown fields and wrong types get 400; values out of range 422; a 65 KiB body 413; an
// unknown path 404; an unknown method 405; and a start with nothing loaded 409.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemoteBadInput,
    ::testing::Values(
        BadInputCase{"MalformedJson", "POST", "/api/v1/mixture", "{\"a_ppm\":", 400, "Malformed JSON"},
        BadInputCase{"UnknownField", "POST", "/api/v1/mixture", R"({"a_ppm":1,"ppm":2})", 400, "ppm"},
        BadInputCase{"WrongType", "POST", "/api/v1/mixture", R"({"a_ppm":"2000"})", 400, "a_ppm"},
        BadInputCase{"PpmOutOfRange", "POST", "/api/v1/mixture", R"({"a_ppm":2000000})", 422, "a_ppm"},
        BadInputCase{"LimitOutOfRange", "POST", "/api/v1/mixture", R"({"a_ppm":2000,"b_limit":99})", 422,
                     "b_limit"},
        BadInputCase{"UnknownMode", "POST", "/api/v1/mode", R"({"mode":"dilution"})", 422, "mode"},
        BadInputCase{"BodyTooLarge", "POST", "/api/v1/mixture", QByteArray(65 * 1024, ' '), 413, "64 KiB"},
        BadInputCase{"UnknownPath", "GET", "/api/v1/nothing", "", 404, "Not found"},
        BadInputCase{"WrongMethod", "DELETE", "/api/v1/mode", "", 405, "not allowed"},
        BadInputCase{"RowsAfterNegative", "GET", "/api/v1/rows?after=-1", "", 400, "after"},
        BadInputCase{"PlanWithoutA", "GET", "/api/v1/plan?h2o_ppm=5", "", 400, "a_ppm"},
        BadInputCase{"PlanText", "GET", "/api/v1/plan?a_ppm=lots", "", 400, "a_ppm"},
        BadInputCase{"ProgramLine", "PUT", "/api/v1/program", QByteArray(ProgramHeader) + "dance;;;;1\n", 422,
                     "Line 2"},
        BadInputCase{"StartWithoutProgram", "POST", "/api/v1/program/start", "", 409, "No program"}),
    [](const auto& info) { return std::string(info.param.name); });

// Run without Ready: the equipment is unvalidated, so a mixture, a flush and a plan are refused
// with 409 while a Stop still goes through.
TEST_F(RemoteApiTest, WhatTheWindowWouldRefuseIsRefusedWithItsReason)
{
    Run();
    const HttpAnswer mixture = Post("/api/v1/mixture", R"({"a_ppm":2000})");
    EXPECT_EQ(mixture.Status, 409);
    EXPECT_EQ(mixture.Json()["error"].toString().toStdString(),
              "The equipment is not validated: choose its ports in the Setup tab");
    EXPECT_EQ(Post("/api/v1/mode", R"({"mode":"flush"})").Status, 409);
    EXPECT_EQ(Post("/api/v1/mode", R"({"mode":"stop"})").Status, 200) << "a Stop is never refused";
    EXPECT_EQ(Get("/api/v1/plan?a_ppm=2000").Status, 409);
}

// The server refuses what it can see first; the planner has the last word.
TEST_F(RemoteApiTest, AMixtureWithoutPlanIsRefusedInThePlannersWordsAndNothingApplied)
{
    // The command is built and posted straight to the session, past the HTTP server, so the answer
    // comes from the mixer itself; with no ports or gases chosen the planner finds no plan.
    const RemoteCommand command = ApplyMixtureCommand({2000, 0, {}}, "127.0.0.1", {});
    std::optional<CommandOutcome> outcome;
    // The callback fills outcome before Post returns, as the session has no thread running.
    session.Post(command.Command, [&](const CommandResult& result) { outcome = command.Answer(result); });
    ASSERT_TRUE(outcome) << "without a thread of its own the mixer runs it at once";
    EXPECT_EQ(outcome->Status, 422);
    const QJsonObject answer = QJsonDocument::fromJson(outcome->Json).object();
    ASSERT_FALSE(answer["lines"].toArray().isEmpty());
    EXPECT_TRUE(answer["lines"].toArray()[0].toString().startsWith("No mixing plan")) << outcome->Json.constData();
    EXPECT_NE(mixer.Snapshot().Mode, TMixerState::Dilution);
    // A refused mixture tells the Debug tab nothing.
    EXPECT_TRUE(debug.Lines().empty());
}

TEST_F(RemoteApiTest, AStopReachesTheRelayBoardAsAllValvesClosed)
{
    Ready();
    ASSERT_EQ(Post("/api/v1/mixture", R"({"a_ppm":2000})").Status, 200);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto log = host.RelayBoard().ValveLog();
            // Waits for a valve command with a non-zero mask, that is, for the mixture to have
            // opened some valve.
            return !log.empty() && log.back().mask != 0;
        },
        30'000));
    // Simulator time just before the Stop; board commands received from then on follow it.
    const auto asked = host.Now();

    const HttpAnswer stop = Post("/api/v1/mode", R"({"mode":"stop"})");
    EXPECT_EQ(stop.Status, 200);
    EXPECT_EQ(stop.Json()["mode"].toString(), "Standby");
    const auto log = host.RelayBoard().ValveLog();
    // The first valve command the board received at or after the moment the Stop was asked for.
    const auto after = std::find_if(log.begin(), log.end(), [&](const auto& c) { return c.received >= asked; });
    ASSERT_NE(after, log.end()) << "the reply comes after the command reached the board";
    EXPECT_EQ(after->mask, 0) << "FE 28 00 is the first valve command after the Stop";
    EXPECT_TRUE(Contains(debug.Lines(), "Remote 127.0.0.1: Stop"));
}

TEST_F(RemoteApiTest, AnEventStreamReceivesTheRowsAndModesOfARunInOrder)
{
    Ready();
    // Opened before the mixture is applied so the stream sees the change into Dilution.
    const auto stream = http->OpenEvents(settings.ReadToken);
    EXPECT_EQ(stream->Status(), 200);
    ASSERT_EQ(Post("/api/v1/mixture", R"({"a_ppm":2000})").Status, 200);
    ASSERT_TRUE(stream->WaitForType("row"));
    ASSERT_EQ(Post("/api/v1/mode", R"({"mode":"stop"})").Status, 200);
    // Waits for at least two rows and the Standby mode event before checking their order.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return std::count_if(stream->Events().begin(), stream->Events().end(),
                             [](const auto& e) { return e.Type == "row"; }) >= 2 &&
               std::any_of(stream->Events().begin(), stream->Events().end(), [](const auto& e) {
                   return e.Type == "mode" && e.Data["mode"].toString() == "Standby";
               });
    }, 30'000));

    std::vector<std::string> seen;  // "mode Dilution", "row Dilution", ...
    qint64 seq = 0;
    for (const auto& event : stream->Events()) {
        // Sequence numbers rise strictly across all event types, not within each type alone.
        EXPECT_GT(event.Data["seq"].toInteger(), seq) << "sequence numbers rise";
        seq = event.Data["seq"].toInteger();
        if (event.Type == "mode") seen.push_back("mode " + event.Data["mode"].toString().toStdString());
        if (event.Type == "row") seen.push_back("row " + event.Data["mode"].toString().toStdString());
    }
    // The index of the first match, or seen.size() when absent, so a missing event sorts after
    // every present one; the ASSERT below rules this out for "mode Dilution".
    const auto at = [&](const std::string& what) { return std::find(seen.begin(), seen.end(), what) - seen.begin(); };
    ASSERT_LT(at("mode Dilution"), static_cast<long>(seen.size()));
    EXPECT_LT(at("mode Dilution"), at("row Dilution"));
    EXPECT_LT(at("row Dilution"), at("mode Standby"));
    EXPECT_LT(at("mode Standby"), at("row Standby"));
}

TEST_F(RemoteApiTest, EventStreamsAreCappedAndAClosedOneFreesItsPlace)
{
    Run();
    std::vector<std::unique_ptr<HttpClient>> clients;  // one connection each
    std::vector<std::unique_ptr<HttpClient::Stream>> streams;
    // Each stream gets a client of its own so every stream has a separate connection; all
    // MaxStreams of them must open.
    for (std::size_t i = 0; i < EventStreams::MaxStreams; ++i) {
        clients.push_back(std::make_unique<HttpClient>(*remote.Port()));
        streams.push_back(clients.back()->OpenEvents(settings.ReadToken));
        ASSERT_EQ(streams.back()->Status(), 200) << i;
    }
    HttpClient extra(*remote.Port());
    // With every place taken the next stream is refused with 503.
    EXPECT_EQ(extra.OpenEvents(settings.ReadToken)->Status(), 503);
    // Destroying the last Stream frees its place; the server notices this asynchronously, so the
    // count is polled before trying again.
    streams.pop_back();
    ASSERT_TRUE(QTest::qWaitFor([&] { return remote.Server()->EventStreamCount() < EventStreams::MaxStreams; },
                                30'000));
    EXPECT_EQ(extra.OpenEvents(settings.ReadToken)->Status(), 200);
}

TEST_F(RemoteApiTest, AClientSendingAHugeBodyIsLetGoBeforeItIsReadWhole)
{
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, *remote.Port());
    ASSERT_TRUE(client.waitForConnected(30'000));
    // A declared body of 100,000,000 bytes, far past the server's limit.
    client.write("POST /api/v1/mixture HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100000000\r\n\r\n");
    const QByteArray chunk(64 * 1024, ' ');
    // Written as the server reads, until it lets go.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            if (client.state() != QAbstractSocket::ConnectedState) return true;
            // Keeps at most four chunks, 256 KiB, queued, so the test never builds the whole body;
            // the loop ends when the server drops the connection.
            if (client.bytesToWrite() < 4 * chunk.size()) client.write(chunk);
            return false;
        },
        60'000));
    // After letting the sender go, the server still answers other clients.
    EXPECT_EQ(Get("/api/v1/status").Status, 200) << "others are still served";
}

TEST_F(RemoteApiTest, TenFailedAttemptsRefuseTheClientsWrongTokens)
{
    // The first ten wrong tokens get 401; the eleventh from the same client gets 429.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(http->Get("/api/v1/status", "guess").Status, 401) << i;
    EXPECT_EQ(http->Get("/api/v1/status", "guess").Status, 429);
}

}  // namespace
}  // namespace gasmixer::test
