// The rules of the remote access that need no server: who may do what, the
// bodies it takes, where it listens and how its tokens are kept.
#include "common/ManualClock.h"
#include "remote/AccessGate.h"
#include "remote/AccessTokens.h"
#include "remote/ListenAddress.h"
#include "remote/RemoteSettings.h"
#include "remote/RequestBodies.h"
#include "remote/RequestChecks.h"
#include "app/RememberedSetup.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace gasmixer::test {
namespace {

// NewAccessToken must give 64 characters that differ from call to call. SameToken must match only
// a whole, non-empty, equal string.
TEST(AccessTokens, AreLongRandomAndComparedWhole)
{
    const std::string a = NewAccessToken();
    EXPECT_EQ(a.size(), 64u);
    EXPECT_NE(a, NewAccessToken());
    EXPECT_TRUE(SameToken(a, a));
    // A string one character short and a string one character longer both fail. A comparison that
    // stops at the shorter length would be caught here.
    EXPECT_FALSE(SameToken(a.substr(0, 63), a)) << "a prefix is not the token";
    EXPECT_FALSE(SameToken(a + "0", a));
    EXPECT_FALSE(SameToken("", "")) << "an empty token opens nothing";
}

// One row of the gate's table: the Authorization header sent, the access the request needs,
// whether control is allowed, and the expected status. A status of 0 means the request passes.
struct GateCase {
    const char* name;
    const char* authorization;
    AccessNeeded needed;
    bool allowControl;
    int status;
};

class AccessGateTable : public ::testing::TestWithParam<GateCase> {};

TEST_P(AccessGateTable, AnswersAsTheTableSays)
{
    const GateCase& c = GetParam();
    ManualClock clock(0.0);
    AccessGate gate(clock);
    // Only the header, the needed access and the allowControl flag change from case to case; the
    // two tokens stay fixed.
    gate.SetTokens({"read-token", "control-token", c.allowControl});
    EXPECT_EQ(gate.Check("10.0.0.1", c.authorization, c.needed).Status, c.status);
}

// Each case's name becomes its test name. A missing header, a non-Bearer scheme or an unknown
// token gets 401. A known token without enough rights gets 403, including a control token while
// control is off. The scheme word matches in any case.
INSTANTIATE_TEST_SUITE_P(
    Cases, AccessGateTable,
    ::testing::Values(GateCase{"NoHeader", "", AccessNeeded::Read, true, 401},
                      GateCase{"NotBearer", "Basic cmVhZC10b2tlbg==", AccessNeeded::Read, true, 401},
                      GateCase{"WrongToken", "Bearer guess", AccessNeeded::Read, true, 401},
                      GateCase{"ReadReads", "Bearer read-token", AccessNeeded::Read, true, 0},
                      GateCase{"SchemeAnyCase", "bearer read-token", AccessNeeded::Read, true, 0},
                      GateCase{"ReadControls", "Bearer read-token", AccessNeeded::Control, true, 403},
                      GateCase{"ControlReads", "Bearer control-token", AccessNeeded::Read, true, 0},
                      GateCase{"ControlControls", "Bearer control-token", AccessNeeded::Control, true, 0},
                      GateCase{"ControlNotAllowed", "Bearer control-token", AccessNeeded::Control, false, 403},
                      GateCase{"ReadWhileControlOff", "Bearer read-token", AccessNeeded::Read, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Nine failures 5 s apart end at 40 s. The tenth, at 45 s, still gets 401, and the eleventh at the
// same moment is the first 429.
TEST(AccessGate, TenFailuresInAMinuteRefuseTheClientsWrongTokensForAMinuteButNeverARightOne)
{
    ManualClock clock(0.0);
    AccessGate gate(clock);
    gate.SetTokens({"read-token", "control-token", true});
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(gate.Check("10.0.0.1", "Bearer guess", AccessNeeded::Read).Status, 401);
        clock.Advance(5 * OneSecond);
    }
    EXPECT_EQ(gate.Check("10.0.0.1", "Bearer guess", AccessNeeded::Read).Status, 401);
    EXPECT_EQ(gate.Check("10.0.0.1", "Bearer guess", AccessNeeded::Read).Status, 429);
    // While refused, even a request with no header gets 429.
    EXPECT_EQ(gate.Check("10.0.0.1", "", AccessNeeded::Read).Status, 429);
    EXPECT_EQ(gate.Check("10.0.0.1", "Bearer read-token", AccessNeeded::Read).Status, 0) << "a right token passes";
    EXPECT_EQ(gate.Check("10.0.0.1", "Bearer control-token", AccessNeeded::Control).Status, 0);
    EXPECT_EQ(gate.Check("10.0.0.2", "Bearer guess", AccessNeeded::Read).Status, 401) << "others are not refused";
    // At 104 s, 59 s after the tenth failure, the client is still refused. At 106 s, 61 s after
    // it, the refusal has lapsed, so the refused tries in between did not lengthen it.
    clock.Advance(59 * OneSecond);
    EXPECT_EQ(gate.Check("10.0.0.1", "Bearer guess", AccessNeeded::Read).Status, 429);
    clock.Advance(2 * OneSecond);
    EXPECT_EQ(gate.Check("10.0.0.1", "Bearer guess", AccessNeeded::Read).Status, 401);
}

// Thirty failures 7 s apart. Any 60 s window holds at most nine of them (0, 7, … 56), so the count
// never reaches ten and every answer stays 401.
TEST(AccessGate, FailuresSpreadOverMoreThanAMinuteAreForgotten)
{
    ManualClock clock(0.0);
    AccessGate gate(clock);
    gate.SetTokens({"read-token", "control-token", true});
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(gate.Check("10.0.0.1", "Bearer guess", AccessNeeded::Read).Status, 401) << i;
        clock.Advance(7 * OneSecond);
    }
}

// A header list, and the message FramingError should give for it, or none when the framing is
// accepted.
struct FramingCase {
    const char* name;
    HeaderFields headers;
    const char* error;  // nullptr: the framing is sound
};

class RequestFraming : public ::testing::TestWithParam<FramingCase> {};

TEST_P(RequestFraming, NamesTheHeaderThatCannotBeTrusted)
{
    const FramingCase& c = GetParam();
    const std::optional<std::string> error = FramingError(c.headers);
    // The streamed *error is evaluated only when the expectation fails, that is when an error is
    // present. With no error, value_or supplies "(none)", which matches no expected message.
    if (!c.error) EXPECT_FALSE(error) << *error;
    else EXPECT_EQ(error.value_or("(none)"), c.error);
}

// Header names match in any case, and Content-Length may carry surrounding blanks. Refused: a
// repeated length, a length together with Transfer-Encoding, anything but a non-negative number
// that fits, and any coding other than chunked on its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequestFraming,
    ::testing::Values(
        FramingCase{"NoBody", {{"Host", "127.0.0.1"}}, nullptr},
        FramingCase{"Length", {{"content-length", " 42 "}}, nullptr},
        FramingCase{"Chunked", {{"Transfer-Encoding", "Chunked"}}, nullptr},
        FramingCase{"TwoLengths", {{"Content-Length", "4"}, {"Content-Length", "4"}}, "Content-Length: given more than once"},
        FramingCase{"LengthAndChunked", {{"Content-Length", "4"}, {"Transfer-Encoding", "chunked"}},
                    "Content-Length: not allowed with Transfer-Encoding"},
        FramingCase{"Negative", {{"Content-Length", "-1"}}, "Content-Length: must be a whole number of bytes"},
        FramingCase{"Text", {{"Content-Length", "four"}}, "Content-Length: must be a whole number of bytes"},
        FramingCase{"Empty", {{"Content-Length", ""}}, "Content-Length: must be a whole number of bytes"},
        FramingCase{"Overflowing", {{"Content-Length", "99999999999999999999999"}},
                    "Content-Length: must be a whole number of bytes"},
        FramingCase{"OtherCoding", {{"Transfer-Encoding", "gzip, chunked"}}, "Transfer-Encoding: only chunked is taken"}),
    [](const auto& info) { return std::string(info.param.name); });

// An upgrade is asked for by an Upgrade header or by an upgrade token anywhere in Connection, in
// any case. The second argument of KeepsAlive marks HTTP/1.0. A close token wins over keep-alive
// in the same list.
TEST(RequestChecks, UpgradesAndTheConnectionsEnd)
{
    EXPECT_TRUE(AsksUpgrade({{"Connection", "Upgrade"}, {"Upgrade", "websocket"}}));
    EXPECT_TRUE(AsksUpgrade({{"upgrade", "h2c"}}));
    EXPECT_TRUE(AsksUpgrade({{"Connection", "keep-alive, upgrade"}}));
    EXPECT_FALSE(AsksUpgrade({{"Connection", "keep-alive"}}));

    EXPECT_TRUE(KeepsAlive({}, false));
    EXPECT_FALSE(KeepsAlive({{"Connection", "Close"}}, false));
    EXPECT_FALSE(KeepsAlive({}, true)) << "HTTP/1.0 closes unless asked";
    EXPECT_TRUE(KeepsAlive({{"Connection", "Keep-Alive"}}, true));
    EXPECT_FALSE(KeepsAlive({{"Connection", "keep-alive, close"}}, true));
}

// Behind a loopback address, only IP literals, localhost in any case with or without a trailing
// dot, and an empty Host pass. Names that resolve elsewhere, or that only start with localhost,
// are refused, as is an unclosed bracket. A wildcard address accepts any name.
TEST(RequestChecks, ALoopbackServerAnswersOnlyToAnAddressOrLocalhost)
{
    for (const char* host : {"127.0.0.1:8470", "127.0.0.1", "localhost:9000", "LOCALHOST", "localhost.:8470",
                             "[::1]:8470", "192.168.1.20:8470", ""})
        EXPECT_TRUE(HostAllowed(host, "127.0.0.1")) << host;
    for (const char* host : {"attacker.example:8470", "rebind.example", "localhost.attacker.example", "[::1"})
        EXPECT_FALSE(HostAllowed(host, "127.0.0.1")) << host;
    EXPECT_FALSE(HostAllowed("attacker.example", "::1"));
    EXPECT_TRUE(HostAllowed("labpc.example:8470", "0.0.0.0")) << "a server beyond this computer has names";
}

TEST(ListenAddress, ReadsPortAndAddress)
{
    // A bare number is a port on 127.0.0.1. An IPv6 address is written in brackets and returned
    // without them.
    EXPECT_EQ(ParseListenAddress("8470"), (ListenAddress{"127.0.0.1", 8470}));
    EXPECT_EQ(ParseListenAddress("0.0.0.0:9000"), (ListenAddress{"0.0.0.0", 9000}));
    EXPECT_EQ(ParseListenAddress("[::1]:9000"), (ListenAddress{"::1", 9000}));
    // Refused: empty input, port 0, a port above 65535, trailing letters, a host name, a missing
    // address, a missing port, and a sign.
    for (const char* bad : {"", "0", "65536", "80a", "host:80", ":80", "1.2.3.4:", "-1"})
        EXPECT_FALSE(ParseListenAddress(bad)) << bad;
    EXPECT_TRUE(IsLoopback("127.0.0.1"));
    EXPECT_TRUE(IsLoopback("::1"));
    EXPECT_FALSE(IsLoopback("0.0.0.0"));
}

// A body that must be refused, the status expected, and a part the message must contain.
struct BodyCase {
    const char* name;
    const char* body;
    int status;
    const char* says;  // part of the message
};

class MixtureBodyTable : public ::testing::TestWithParam<BodyCase> {};

TEST_P(MixtureBodyTable, RefusesWithTheStatusAndNamesTheField)
{
    const BodyCase& c = GetParam();
    const auto parsed = ParseMixtureBody(c.body);
    // Every case must fail. The message only has to contain the expected text, usually the field's
    // name.
    ASSERT_TRUE(std::holds_alternative<BodyError>(parsed));
    EXPECT_EQ(std::get<BodyError>(parsed).Status, c.status);
    EXPECT_NE(std::get<BodyError>(parsed).Message.find(c.says), std::string::npos) << std::get<BodyError>(parsed).Message;
}

// 400 marks a body of the wrong shape: bad JSON, not an object, a missing or unknown field, a
// string or a fraction. 422 marks a well-formed value out of range. For example, 600 000 plus 500
// 000 makes 1 100 000, which is refused and blamed on h2o_ppm.
INSTANTIATE_TEST_SUITE_P(
    Cases, MixtureBodyTable,
    ::testing::Values(BodyCase{"Malformed", "{\"a_ppm\":", 400, "Malformed JSON"},
                      BodyCase{"NotAnObject", "[2000]", 400, "JSON object"},
                      BodyCase{"Missing", "{}", 400, "a_ppm"},
                      BodyCase{"Unknown", "{\"a_ppm\":1,\"b_ppm\":2}", 400, "b_ppm"},
                      BodyCase{"Text", "{\"a_ppm\":\"2000\"}", 400, "a_ppm"},
                      BodyCase{"Fraction", "{\"a_ppm\":20.5}", 400, "a_ppm"},
                      BodyCase{"Negative", "{\"a_ppm\":-1}", 422, "a_ppm"},
                      BodyCase{"Above", "{\"a_ppm\":1000001}", 422, "a_ppm"},
                      BodyCase{"SumAbove", "{\"a_ppm\":600000,\"h2o_ppm\":500000}", 422, "h2o_ppm"},
                      BodyCase{"LimitText", "{\"a_ppm\":1,\"b_limit\":\"x\"}", 400, "b_limit"},
                      BodyCase{"LimitZero", "{\"a_ppm\":1,\"b_limit\":0}", 422, "b_limit"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RequestBodies, TakeWhatIsWellFormed)
{
    // An absent h2o_ppm becomes 0 and an absent b_limit stays empty, and 2000.0 counts as whole. A
    // mode string that is not taken gets 422, a non-string mode gets 400, and an extra field is
    // named in the message.
    EXPECT_EQ(std::get<MixtureBody>(ParseMixtureBody(R"({"a_ppm":2000,"h2o_ppm":0,"b_limit":0.5})")),
              (MixtureBody{2000, 0, 0.5}));
    EXPECT_EQ(std::get<MixtureBody>(ParseMixtureBody(R"({"a_ppm":2000.0})")), (MixtureBody{2000, 0, {}}));
    EXPECT_EQ(std::get<ModeRequest>(ParseModeBody(R"({"mode":"flush"})")), ModeRequest::Flush);
    EXPECT_EQ(std::get<BodyError>(ParseModeBody(R"({"mode":"dilution"})")).Status, 422);
    EXPECT_EQ(std::get<BodyError>(ParseModeBody(R"({"mode":1})")).Status, 400);
    EXPECT_EQ(std::get<BodyError>(ParseModeBody(R"({"mode":"stop","now":true})")).Message, "Unknown field: now");
}

// Gives a file's permission bits. If stat fails, the zeroed struct yields 0, which fails the 0600
// checks.
mode_t ModeOf(const QString& path)
{
    struct stat info {};
    ::stat(path.toLocal8Bit().constData(), &info);
    return info.st_mode & 0777;
}

// The settings file lies in a subfolder that does not exist yet, so the write must create it.
// Reading the missing file gives the default, switched-off settings.
TEST(RemoteSettings, AreKeptInAFileOnlyItsOwnerReadsAndOtherWritersLeaveItSo)
{
    QTemporaryDir folder;
    const std::string path = (folder.path() + "/gasmixer/gasmixer.conf").toStdString();
    EXPECT_EQ(ReadRemoteSettings(path), RemoteSettings{}) << "off by default";

    // WithTokens fills the two empty tokens with distinct 64-character ones. Tokens already
    // present are kept, as checked below.
    const RemoteSettings written = WithTokens({true, {"0.0.0.0", 9000}, {}, {}, true});
    EXPECT_EQ(written.ReadToken.size(), 64u);
    EXPECT_NE(written.ReadToken, written.ControlToken);
    ASSERT_TRUE(WriteRemoteSettings(path, written));
    EXPECT_EQ(ModeOf(QString::fromStdString(path)), 0600u);
    EXPECT_EQ(ReadRemoteSettings(path), written);
    EXPECT_EQ(WithTokens(written), written) << "tokens stay once made";

    // Writing the remembered set-up to the same file must keep both the 0600 mode and the remote
    // settings already in it.
    ASSERT_TRUE(WriteRememberedSetup(path, {}));
    EXPECT_EQ(ModeOf(QString::fromStdString(path)), 0600u) << "the set-up's writes keep it private";
    EXPECT_EQ(ReadRemoteSettings(path), written);
}

}  // namespace
}  // namespace gasmixer::test
