// The remote server against clients that do not play by the rules: protocol
// upgrades, framing that cannot be trusted, foreign Host names, crowds of
// connections, slow and idle clients, and the HTTP they may speak.
#include "tests/remote/RawClient.h"
#include "tests/remote/RemoteFixture.h"

#include <sys/resource.h>

#include <filesystem>

namespace gasmixer::test {
namespace {

using RemoteHardeningTest = RemoteFixture;

QByteArray Request(const QByteArray& method, const QByteArray& path, const std::string& token,
                   const QByteArray& extra = {}, const QByteArray& body = {})
{
    QByteArray request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!token.empty()) request += "Authorization: Bearer " + QByteArray::fromStdString(token) + "\r\n";
    if (!body.isEmpty()) request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return request + extra + "\r\n" + body;
}

// The headers of a WebSocket upgrade handshake, each ending in CRLF so they fit Request's extra.
const QByteArray UpgradeHeaders = "Connection: Upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Version: 13\r\n"
                                  "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";

enum class Token { None, Read, Control };

struct UpgradeCase {
    const char* name;
    const char* method;
    const char* path;
    Token token;
};

class RemoteUpgrade : public RemoteFixture, public ::testing::WithParamInterface<UpgradeCase> {};

// Qt once handed such a socket to a WebSocket server behind the handler's
// back, and the next event written to it crashed the process.
TEST_P(RemoteUpgrade, IsRefusedPlainlyAndChangesNothing)
{
    // The mode is read before and after, so a command smuggled in through the upgrade would show
    // as a change.
    const UpgradeCase& c = GetParam();
    Ready();
    const std::string token = c.token == Token::None   ? std::string()
                              : c.token == Token::Read ? settings.ReadToken
                                                       : settings.ControlToken;
    const std::string modeBefore = Get("/api/v1/status").Json()["mode"].toString().toStdString();
    RawClient client(*remote.Port());
    ASSERT_TRUE(client.Connected());
    // Only the POST carries a body, a bypass that would change the mode if it were run.
    const bool post = std::string_view(c.method) == "POST";
    client.Send(Request(c.method, c.path, token, UpgradeHeaders, post ? R"({"mode":"bypass"})" : QByteArray()));
    const RawAnswer answer = client.Next();
    EXPECT_EQ(answer.Status, 400) << answer.Head.constData();
    EXPECT_TRUE(answer.Body.contains("Server-Sent Events")) << answer.Body.constData();
    // The server answers and ends the connection rather than switching protocols.
    EXPECT_TRUE(client.Closed());
    EXPECT_EQ(remote.Server()->EventStreamCount(), 0u) << "no place of the streams' cap is taken";
    EXPECT_EQ(Get("/api/v1/status").Json()["mode"].toString().toStdString(), modeBefore);
    // Events go on being written, to a stream opened since, and nothing dies.
    HttpClient other(*remote.Port());
    const auto stream = other.OpenEvents(settings.ReadToken);
    ASSERT_EQ(stream->Status(), 200);
    ASSERT_EQ(Post("/api/v1/mode", R"({"mode":"bypass"})").Status, 200);
    EXPECT_TRUE(stream->WaitForType("mode"));
}

// Three cases per target, one for each token.
#define UPGRADE_ROWS(Name, Method, Path)                                                                     \
    UpgradeCase{Name "NoToken", Method, Path, Token::None}, UpgradeCase{Name "Read", Method, Path, Token::Read}, \
        UpgradeCase{Name "Control", Method, Path, Token::Control}

// Five targets times three tokens give fifteen cases.
INSTANTIATE_TEST_SUITE_P(Cases, RemoteUpgrade,
                         ::testing::Values(UPGRADE_ROWS("Events", "GET", "/api/v1/events"),
                                           UPGRADE_ROWS("Status", "GET", "/api/v1/status"),
                                           UPGRADE_ROWS("Mode", "POST", "/api/v1/mode"),
                                           UPGRADE_ROWS("Page", "GET", "/"),
                                           UPGRADE_ROWS("Unknown", "GET", "/ws")),
                         [](const auto& info) { return std::string(info.param.name); });

struct FramingCase {
    const char* name;
    QByteArray headers;
    const char* says;
    // The default body is 15 bytes long, so the duplicated and chunked cases state a length that
    // matches it.
    QByteArray body = R"({"mode":"stop"})";
};

class RemoteFraming : public RemoteFixture, public ::testing::WithParamInterface<FramingCase> {};

TEST_P(RemoteFraming, LengthsThatCannotBeTrustedGet400NamingTheHeaderAndTheConnectionEnds)
{
    const FramingCase& c = GetParam();
    Run();
    RawClient client(*remote.Port());
    // A control request that would stop the mixer if its framing were accepted.
    client.Send("POST /api/v1/mode HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                QByteArray::fromStdString(settings.ControlToken) + "\r\n" + c.headers + "\r\n" + c.body);
    const RawAnswer answer = client.Next();
    EXPECT_EQ(answer.Status, 400) << answer.Head.constData();
    EXPECT_TRUE(answer.Body.contains(c.says)) << answer.Body.constData();
    EXPECT_TRUE(client.Closed());
    // No "Remote " Debug line shows the stop was never run.
    for (const std::string& line : debug.Lines()) EXPECT_EQ(line.rfind("Remote ", 0), std::string::npos) << line;
}

// Framings refused: a negative length, a length with trailing text, one past the 64-bit range, a
// length given twice, and a length alongside chunked encoding, whose body is one 15-byte chunk
// ("f" in hex) and the closing zero chunk.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemoteFraming,
    ::testing::Values(FramingCase{"Negative", "Content-Length: -1\r\n", "Content-Length"},
                      FramingCase{"NotANumber", "Content-Length: 15x\r\n", "Content-Length"},
                      FramingCase{"Overflowing", "Content-Length: 184467440737095516160\r\n", "Content-Length"},
                      FramingCase{"Twice", "Content-Length: 15\r\nContent-Length: 15\r\n", "Content-Length"},
                      FramingCase{"WithChunked", "Content-Length: 15\r\nTransfer-Encoding: chunked\r\n",
                                  "Content-Length", "f\r\n{\"mode\":\"stop\"}\r\n0\r\n\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The raw client sees the headers themselves; the page and its files are fetched without a token.
TEST_F(RemoteHardeningTest, EveryAnswerSaysWhatItIsAndThePageRunsOnlyItsOwnFiles)
{
    Run();
    RawClient client(*remote.Port());
    client.Send(Request("GET", "/", {}));
    const RawAnswer page = client.Next();
    ASSERT_EQ(page.Status, 200);
    EXPECT_TRUE(page.Has("X-Content-Type-Options: nosniff"));
    EXPECT_TRUE(page.Has("Referrer-Policy: no-referrer"));
    EXPECT_TRUE(page.Head.contains("frame-ancestors 'none'"));
    EXPECT_FALSE(page.Head.contains("unsafe-inline"));
    EXPECT_FALSE(page.Body.contains("<script>")) << "no inline script";
    EXPECT_FALSE(page.Body.contains("<style>")) << "no inline style";
    EXPECT_TRUE(page.Body.contains("src=\"/dashboard.js\""));

    // Both files are asked for on the same connection, each answer read whole before the next
    // request.
    for (const QByteArray path : {"/dashboard.js", "/dashboard.css"}) {
        client.Send(Request("GET", path, {}));
        const RawAnswer file = client.Next();
        EXPECT_EQ(file.Status, 200) << path.constData();
        EXPECT_FALSE(file.Body.isEmpty()) << path.constData();
        EXPECT_TRUE(file.Has("X-Content-Type-Options: nosniff"));
    }
    client.Send(Request("GET", "/api/v1/status", settings.ReadToken));
    EXPECT_TRUE(client.Next().Has("X-Content-Type-Options: nosniff"));
}

TEST_F(RemoteHardeningTest, HeadAnswersAsGetWithoutTheBodyAndOptionsListsTheMethods)
{
    Run();
    RawClient client(*remote.Port());
    client.Send(Request("GET", "/api/v1/openapi.json", settings.ReadToken));
    const RawAnswer get = client.Next();
    client.Send(Request("HEAD", "/api/v1/openapi.json", settings.ReadToken));
    const RawAnswer head = client.Next(true);
    ASSERT_EQ(head.Status, 200);
    // HEAD's Content-Length equals the GET body's size; Next(true) reads no body after the head.
    EXPECT_TRUE(head.Has("Content-Length: " + QByteArray::number(get.Body.size())));
    client.Send(Request("HEAD", "/api/v1/status", {}));
    EXPECT_EQ(client.Next(true).Status, 401) << "a HEAD needs the read token as a GET does";
    client.Send(Request("GET", "/api/v1/status", settings.ReadToken));
    // A GET on the same connection still parses, so the HEAD answer sent only headers.
    EXPECT_EQ(client.Next().Status, 200) << "nothing of the HEAD's body was left on the line";

    // OPTIONS needs no token and answers 204 with the path's methods in Allow.
    client.Send(Request("OPTIONS", "/api/v1/mode", {}));
    const RawAnswer options = client.Next();
    EXPECT_EQ(options.Status, 204);
    EXPECT_TRUE(options.Has("Allow: POST, OPTIONS"));
    client.Send(Request("OPTIONS", "/api/v1/status", {}));
    EXPECT_TRUE(client.Next().Has("Allow: GET, HEAD, OPTIONS"));
    client.Send(Request("DELETE", "/api/v1/status", settings.ControlToken));
    const RawAnswer refused = client.Next();
    EXPECT_EQ(refused.Status, 405);
    // An unsupported method on a known path gets 405 with the same Allow list.
    EXPECT_TRUE(refused.Has("Allow: GET, HEAD, OPTIONS"));
    client.Send(Request("OPTIONS", "/nothing", {}));
    // OPTIONS on an unknown path answers 404, not an empty Allow.
    EXPECT_EQ(client.Next().Status, 404);
}

TEST_F(RemoteHardeningTest, ALoopbackServerRefusesAForeignHostName)
{
    Run();
    RawClient client(*remote.Port());
    // A Host name other than loopback's is refused with 421.
    client.Send("GET /api/v1/status HTTP/1.1\r\nHost: rebind.example:8470\r\nAuthorization: Bearer " +
                QByteArray::fromStdString(settings.ReadToken) + "\r\n\r\n");
    EXPECT_EQ(client.Next().Status, 421);
    client.Send("GET /api/v1/status HTTP/1.1\r\nHost: localhost:9000\r\nAuthorization: Bearer " +
                QByteArray::fromStdString(settings.ReadToken) + "\r\n\r\n");
    // A loopback name with another port is accepted.
    EXPECT_EQ(client.Next().Status, 200) << "a tunnel's own port is fine";
}

TEST_F(RemoteHardeningTest, ConnectionCloseAndHttp10EndTheConnectionAndPipelinedRequestsAreAnsweredInOrder)
{
    Run();
    {
        RawClient client(*remote.Port());
        // Three requests written at once; their answers must come back in the order asked.
        client.Send(Request("GET", "/api/v1/status", settings.ReadToken) +
                    Request("GET", "/api/v1/nothing", settings.ReadToken) +
                    Request("GET", "/api/v1/rows?after=-1", settings.ReadToken));
        EXPECT_EQ(client.Next().Status, 200);
        EXPECT_EQ(client.Next().Status, 404);
        EXPECT_EQ(client.Next().Status, 400);
    }
    {
        RawClient client(*remote.Port());
        client.Send(Request("GET", "/api/v1/status", settings.ReadToken, "Connection: close\r\n"));
        const RawAnswer answer = client.Next();
        EXPECT_EQ(answer.Status, 200);
        EXPECT_TRUE(answer.Has("Connection: close"));
        EXPECT_TRUE(client.Closed());
    }
    {
        RawClient client(*remote.Port());
        // HTTP/1.0 with no Host and no keep-alive: the server answers, then closes.
        client.Send("GET /api/v1/status HTTP/1.0\r\nAuthorization: Bearer " +
                    QByteArray::fromStdString(settings.ReadToken) + "\r\n\r\n");
        EXPECT_EQ(client.Next().Status, 200);
        EXPECT_TRUE(client.Closed());
    }
    {
        RawClient client(*remote.Port());
        // HTTP/1.0 asking for keep-alive keeps the connection open for a second request.
        client.Send("GET /api/v1/status HTTP/1.0\r\nConnection: keep-alive\r\nAuthorization: Bearer " +
                    QByteArray::fromStdString(settings.ReadToken) + "\r\n\r\n");
        EXPECT_EQ(client.Next().Status, 200);
        client.Send(Request("GET", "/api/v1/status", settings.ReadToken));
        EXPECT_EQ(client.Next().Status, 200) << "kept alive as asked";
    }
}

TEST_F(RemoteHardeningTest, ASlowRequestAndAnIdleConnectionAreLetGoButAnEventStreamIsNot)
{
    Ready();
    RawClient slow(*remote.Port());
    // A head that never ends: no blank line is sent.
    slow.Send("GET /api/v1/status HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    RawClient idle(*remote.Port());
    idle.Send(Request("GET", "/api/v1/status", settings.ReadToken));
    ASSERT_EQ(idle.Next().Status, 200);
    HttpClient streamer(*remote.Port());
    const auto stream = streamer.OpenEvents(settings.ReadToken);
    ASSERT_EQ(stream->Status(), 200);

    // The manual server clock moves 11 s, past the deadline for a request's head, so the slow
    // client gets 408 and is closed.
    serverClock.Advance(11 * OneSecond);
    const RawAnswer late = slow.Next();
    EXPECT_EQ(late.Status, 408);
    EXPECT_TRUE(slow.Closed());

    // 61 s have passed in all; the idle connection is closed while the event stream stays counted.
    serverClock.Advance(50 * OneSecond);
    EXPECT_TRUE(idle.Closed()) << "idle past a minute";
    EXPECT_EQ(remote.Server()->EventStreamCount(), 1u);
    ASSERT_EQ(Post("/api/v1/mode", R"({"mode":"bypass"})").Status, 200);
    EXPECT_TRUE(stream->WaitForType("mode")) << "the stream lives on";
}

// This process's open-file limit lowered to a few more descriptors than it
// has open, for as long as it lives.
class LoweredOpenFileLimit {
public:
    explicit LoweredOpenFileLimit(int spare)
    {
        // Soft limit only: rlim_cur is set to the descriptors now open plus spare, and the hard
        // limit stays.
        getrlimit(RLIMIT_NOFILE, &before_);
        // Counts the entries of /proc/self/fd to learn how many descriptors are open.
        const auto open = std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                        std::filesystem::directory_iterator{});
        rlimit lowered = before_;
        lowered.rlim_cur = static_cast<rlim_t>(open + spare);
        ok_ = setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    // Restores the limit read at construction.
    ~LoweredOpenFileLimit() { setrlimit(RLIMIT_NOFILE, &before_); }
    bool Ok() const { return ok_; }

private:
    rlimit before_{};
    bool ok_ = false;
};

// A crowd from one address fills its own share and no more, at an open-file
// limit it could otherwise exhaust: the mixture runs on, and someone else, a
// Stop among them, still gets in.
TEST_F(RemoteHardeningTest, ConnectionsPastTheCapAreRefusedAtOnceAndAStopFromElsewhereStillWorks)
{
    Ready();
    ASSERT_EQ(Post("/api/v1/mixture", R"({"a_ppm":2000})").Status, 200);
    ASSERT_TRUE(WaitForMode("Dilution"));
    // The mixer's stored row count, read through the remote model with no HTTP request.
    const auto rows = [this] { return remote.Model().Status()["rows"].toInt(); };
    const int rowsBefore = rows();
    // Both ends of each connection are ours: room for the crowd's share and a few more.
    const LoweredOpenFileLimit limit(2 * Limits.MaxPerAddress + 24);
    ASSERT_TRUE(limit.Ok());
    std::vector<std::unique_ptr<RawClient>> crowd;
    for (int i = 0; i < Limits.MaxPerAddress; ++i) {
        crowd.push_back(std::make_unique<RawClient>(*remote.Port()));
        ASSERT_TRUE(crowd.back()->Connected()) << i;
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return remote.Server()->ConnectionCount() >= static_cast<std::size_t>(Limits.MaxPerAddress); },
        30'000));
    // Eight more from the same address are answered 503 unasked and closed at once.
    for (int i = 0; i < 8; ++i) {
        RawClient refused(*remote.Port());
        const RawAnswer busy = refused.Next();
        EXPECT_EQ(busy.Status, 503) << i;
        EXPECT_TRUE(refused.Closed());
    }
    // Rows go on being stored while the address's share is full.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows() > rowsBefore + 1; }, 30'000))
        << "the mixture runs on and stores its rows";

    RawClient other(*remote.Port(), "127.0.0.2");
    ASSERT_TRUE(other.Connected());
    other.Send(Request("POST", "/api/v1/mode", settings.ControlToken, "Content-Type: application/json\r\n",
                       R"({"mode":"stop"})"));
    const RawAnswer stopped = other.Next();
    EXPECT_EQ(stopped.Status, 200) << stopped.Body.constData();
    EXPECT_TRUE(stopped.Body.contains("Standby"));
}

TEST_F(RemoteHardeningTest, WrongTokensNeverLockOutARightOne)
{
    Run();
    // Twelve wrong tries; the thirteenth must be refused with 429.
    for (int i = 0; i < 12; ++i) http->Get("/api/v1/status", std::string(64, 'f'));
    EXPECT_EQ(http->Get("/api/v1/status", std::string(64, 'f')).Status, 429);
    // Right tokens from the same client still pass: the read token's GET and a control Stop.
    EXPECT_EQ(Get("/api/v1/status").Status, 200);
    EXPECT_EQ(Post("/api/v1/mode", R"({"mode":"stop"})").Status, 200);
}

}  // namespace
}  // namespace gasmixer::test
