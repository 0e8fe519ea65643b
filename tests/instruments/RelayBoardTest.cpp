/*
 * Tests the relay board driver against a scripted peer that records each request and answers by
 * script. Covered: the line settings the board needs, the six-valve bit mask, the link test's
 * verdict and the report it prints, valve commands with their trace, refusals and timeouts, and
 * the two-byte analog read. The link test changes the caller's port: it switches off the trace and
 * applies the board's settings. A valve command leaves Debug on.
 */
#include "common/TextFormat.h"
#include "instruments/RelayBoard.h"
#include "tests/instruments/ScriptedPeer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace gasmixer {
namespace {

using namespace std::chrono_literals;
using test::Bytes;
using test::ScriptedPeer;

TEST(RelayBoard, LineSettings)
{
    TSerialPort port;
    ApplyRelayBoardSettings(port);
    // The board's line: 115200 baud and stop-bit code 2, no parity, with 5 ms and 50 ms waits in
    // place of the slower defaults.
    EXPECT_EQ(port.BaudRate, 115200);
    EXPECT_EQ(port.StopBits, 2);
    EXPECT_EQ(port.Parity, 0);
    EXPECT_EQ(port.WindowsReadLoopTimeoutMS, 5u);
    EXPECT_EQ(port.ReadoutTimeoutMS, 50u);
}

TEST(RelayBoard, ValveMasks)
{
    struct Case {
        // One state per valve, valve 1 first.
        int v[6];
        std::uint8_t mask;
    };
    // Valve i sets bit i-1. For example {0,0,1,0,0,0} gives 4, {1,1,0,0,0,1} gives 1+2+32=35, and
    // {1,1,0,0,1,0} gives 1+2+16=19.
    for (const Case& c : {Case{{0, 0, 0, 0, 0, 0}, 0}, Case{{0, 0, 1, 0, 0, 0}, 4},
                          Case{{0, 0, 0, 1, 1, 0}, 24}, Case{{1, 1, 0, 0, 0, 1}, 35},
                          Case{{0, 0, 0, 1, 0, 1}, 40}, Case{{1, 1, 0, 0, 1, 0}, 19},
                          Case{{1, 1, 1, 1, 1, 1}, 63},
                          Case{{257, 0, 0, 0, 0, 0}, 1},    // low byte only
                          Case{{0, 0, 0, 0, 0, 8}, 0}}) {   // 8 << 5 wraps in 8 bits
        EXPECT_EQ(ValveMask(c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5]), c.mask);
    }
}

// One scripted board, together with the status, report line and verdict the link test must
// produce.
struct LinkCase {
    const char* name;
    ScriptedPeer::Script board;
    const char* status;
    const char* responseLine;
    bool accepted;
};

class RelayLinkTestVerdict : public testing::TestWithParam<LinkCase> {};

TEST_P(RelayLinkTestVerdict, JudgesTheFirstReplyByte)
{
    const LinkCase c = GetParam();
    ScriptedPeer board(c.board);
    TSerialPort port;
    port.Port = board.Path();
    // Debug must come back false after the call.
    port.Debug = true;  // the link test runs without a trace whatever the caller left

    const TSerialResponse r = RelayLinkTest(port);

    EXPECT_EQ(r.Status, c.status);
    EXPECT_EQ(RelayLinkAccepted(r), c.accepted);
    EXPECT_FALSE(port.Debug);
    // The link test applies the board's line settings to the caller's port.
    EXPECT_EQ(port.BaudRate, 115200);
    // A fixed start time, so the report's first line can be predicted.
    const TDateTime started = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);
    const std::vector<std::string> report =
        RelayLinkTestReport(started, port.DebugMSG, RelayLinkTestFrame, r);
    // Six lines: start time, a blank line, the frame written, the serial status, the first reply
    // byte and the verdict. The time line reads "Time  0" because the trace was off.
    const std::vector<std::string> expected{
        "Time  0: " + FormatDateTime("hh:nn:ss.zzz", started),
        "",
        "Write 254 33  : 254 33",
        std::string("Comm Status   : ") + c.status,
        c.responseLine,
        c.accepted ? "Relay board controlling solenoids is OK"
                   : "Relay board controlling solenoids was NOT OK"};
    EXPECT_EQ(report, expected);
    // Waits until the peer has recorded the request before reading it.
    ASSERT_TRUE(board.WaitForRequests(1));
    EXPECT_EQ(board.Requests()[0], (Bytes{254, 33}));
}

// Only the first reply byte decides: 85 passes and any other value fails, whatever follows.
// Silence gives the timeout status with response 0.
INSTANTIATE_TEST_SUITE_P(
    Boards, RelayLinkTestVerdict,
    testing::Values(
        LinkCase{"Answers85", test::Answer({85}), "", "Comm Response : 85", true},
        LinkCase{"Answers86", test::Answer({86}), "", "Comm Response : 86", false},
        LinkCase{"SeveralBytesFirstOk", test::Answer({85, 86, 0}), "", "Comm Response : 85", true},
        LinkCase{"SeveralBytesFirstWrong", test::Answer({86, 85}), "", "Comm Response : 86", false},
        LinkCase{"Silent", test::Silent(), "Timeout while waiting for response",
                 "Comm Response : 0", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RelayLinkTestReport, MissingBoard)
{
    TSerialPort port;
    port.Port = "Fake port for testing";
    // No such device: setup fails before anything is sent.
    const TSerialResponse r = RelayLinkTest(port);
    const auto report = RelayLinkTestReport(0.5, port.DebugMSG, RelayLinkTestFrame, r);
    // The report keeps its six lines even when the port could not be opened.
    ASSERT_EQ(report.size(), 6u);
    EXPECT_EQ(report[0], "Time  0: " + FormatDateTime("hh:nn:ss.zzz", 0.5));
    EXPECT_EQ(report[3], "Comm Status   : Failed to setup Com port, port in use");
    EXPECT_EQ(report[4], "Comm Response : 0");
    EXPECT_EQ(report[5], "Relay board controlling solenoids was NOT OK");
}

TEST(RelayValveCommand, SendsTheMaskWithATrace)
{
    ScriptedPeer board(test::Answer({85}));
    TSerialPort port;
    port.Port = board.Path();

    // ValveMask(1,1,0,0,1,0) is 19, sent as the third byte after 254 and 40.
    const TSerialResponse r = SendValveCommand(port, ValveMask(1, 1, 0, 0, 1, 0));

    EXPECT_EQ(r.Status, "");
    // Unlike the link test, a valve command leaves Debug on.
    EXPECT_TRUE(port.Debug);
    // A ninth trace step appears only when a reply was awaited and read.
    EXPECT_NE(port.DebugMSG.find("Time  9: "), std::string::npos);
    ASSERT_EQ(board.Requests().size(), 1u);
    EXPECT_EQ(board.Requests()[0], (Bytes{254, 40, 19}));
}

// Only the board's 85 confirms a valve command.
TEST(RelayValveCommand, AnyOtherReplyIsARefusal)
{
    ScriptedPeer board(test::Answer({0}));
    TSerialPort port;
    port.Port = board.Path();
    // A reply of 0 is a refusal, not a timeout.
    EXPECT_EQ(SendValveCommand(port, 1).Status, RelayRefused);
}

TEST(RelayValveCommand, SilentBoardEndsAfterTheWait)
{
    ScriptedPeer board(test::Silent());
    TSerialPort port;
    port.Port = board.Path();

    const auto start = std::chrono::steady_clock::now();
    const TSerialResponse r = SendValveCommand(port, 0);
    const auto elapsed = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(r.Status, "Timeout while waiting for response");
    // At least the board's 50 ms readout wait, and well under 2 s, so the wait is bounded.
    EXPECT_GE(elapsed, 50ms);
    EXPECT_LT(elapsed, 2s);
    ASSERT_TRUE(board.WaitForRequests(1));
    // Mask 0 closes every valve, and the frame is still sent.
    EXPECT_EQ(board.Requests()[0], (Bytes{254, 40, 0}));
}

TEST(RelayBoard, AnalogReadFrame)
{
    EXPECT_EQ(RelayAnalogReadFrame, (std::array<std::uint8_t, 2>{254, 158}));
}

// The count is two bytes; noise around them is no reading.
TEST(RelayBoard, AnAnalogReplyOfAnyOtherLengthIsNoReading)
{
    // Only an exact two-byte reply counts. A longer reply that ends in 2, 0 is rejected, and so is
    // a single byte.
    for (const Bytes& reply : {Bytes{2, 0}, Bytes{0x13, 0xFF, 2, 0}, Bytes{2}}) {
        ScriptedPeer board(test::Answer(reply));
        TSerialPort port;
        port.Port = board.Path();
        const TSerialResponse r = ReadAnalogInput(port);
        EXPECT_EQ(r.Status, reply.size() == 2 ? "" : RelayWrongLength) << reply.size();
        if (reply.size() == 2) {
            // The first byte is the high one: 2*256 + 0 = 512.
            EXPECT_EQ(AnalogCount(r), 512u);
        }
    }
}

}  // namespace
}  // namespace gasmixer
