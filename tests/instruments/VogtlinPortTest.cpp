/*
 * Checks TVogtlinPort's Modbus reads and writes against a ScriptedPeer, which answers on its own
 * path with a scripted reply and records each request it gets. Each test builds its port through
 * MfcPort, then compares the frame sent, the decoded value and the Status text. The bad replies
 * listed here end a float read in a status and a NaN within 5 s. A write counts as done only when
 * an echo returns, and timeouts and unopenable ports are told apart by their texts.
 */
#include "instruments/VogtlinPort.h"

#include "instruments/ModbusCrc.h"
#include "instruments/VogtlinFrames.h"
#include "tests/instruments/ScriptedPeer.h"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>

namespace gasmixer {
namespace {

using namespace std::chrono_literals;
using test::Bytes;
using test::PeerLine;
using test::ScriptedPeer;

// The path is assigned after the line settings, so the port opens the given path whatever
// ApplyMfcLineSettings leaves in Port.
TVogtlinPort MfcPort(const std::string& path)
{
    TVogtlinPort port;
    ApplyMfcLineSettings(port);
    port.Port = path;
    return port;
}

// Floats are compared by their bits, since a NaN never equals itself under == but its bit pattern
// can be matched exactly.
std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

TEST(VogtlinPort, MfcLineSettings)
{
    TSerialPort port;
    ApplyMfcLineSettings(port);
    EXPECT_EQ(port.BaudRate, 9600);
    EXPECT_EQ(port.StopBits, 2);
    EXPECT_EQ(port.Parity, 0);
    EXPECT_EQ(port.WindowsReadLoopTimeoutMS, 10u);
    EXPECT_EQ(port.ReadoutTimeoutMS, 50u);
}

TEST(VogtlinPort, ReadSendsItsFrameAndDecodesTheReply)
{
    // The reply is address 2, function 3, a byte count of 4, four data bytes and two CRC bytes;
    // the data bytes are expected to become the float's bits high byte first.
    ScriptedPeer peer(test::Answer({2, 3, 4, 0x3E, 0x61, 0x47, 0xAE, 0x27, 0x49}));
    TVogtlinPort port = MfcPort(peer.Path());

    const TSerialResponse r = port.ReadF32(2, 24608);

    EXPECT_EQ(r.Status, "");
    EXPECT_EQ(Bits(r.AsFloat), 0x3E6147AEu);
    ASSERT_EQ(peer.Requests().size(), 1u);
    // Address 2, function 3, register 24608 as 0x60 0x20 high byte first, a count of 2 registers
    // for the 32-bit value, then the CRC.
    EXPECT_EQ(peer.Requests()[0], (Bytes{2, 3, 0x60, 0x20, 0, 2, 0xDB, 0xF2}));
}

// Replies no controller should give, and no controller at all.
struct BadReplyCase {
    const char* name;
    ScriptedPeer::Script script;
    const char* status;
};

class VogtlinPortBadReply : public testing::TestWithParam<BadReplyCase> {};

TEST_P(VogtlinPortBadReply, EndsInAReadStatusAndANaN)
{
    ScriptedPeer peer(GetParam().script);
    TVogtlinPort port = MfcPort(peer.Path());

    const auto start = std::chrono::steady_clock::now();
    const TSerialResponse r = port.ReadF32(1, 4);

    EXPECT_EQ(r.Status, GetParam().status);
    // 0xFFC00000 is the bit pattern of a quiet NaN with its sign bit set.
    EXPECT_EQ(Bits(r.AsFloat), 0xFFC00000u);
    // Bounds the whole exchange, so neither silence nor a flood may hold the read for long.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

// A good reply to this read is nine bytes; Exception (5), Short (4), Garbage (23) and TwoReplies
// (18) each have another count.
INSTANTIATE_TEST_SUITE_P(
    Replies, VogtlinPortBadReply,
    testing::Values(
        BadReplyCase{"Silence", test::Silent(), "No result to read"},
        BadReplyCase{"Exception", test::Answer({1, 0x83, 2, 0xC0, 0xF1}),
                     "Wrong amount of data waiting"},
        BadReplyCase{"Short", test::Answer({1, 3, 4, 0x3F}), "Wrong amount of data waiting"},
        BadReplyCase{"Garbage", test::Answer(Bytes(23, 0xA5)), "Wrong amount of data waiting"},
        // 256 bytes and more read as a count of 0.
        BadReplyCase{"Flood", test::Answer(Bytes(600, 0x5A)), "No result to read"},
        BadReplyCase{"TwoReplies",
                     test::Answer({1, 3, 4, 0x3F, 0x80, 0, 0, 0xF7, 0xCF, 1, 3, 4, 0x3F, 0x80, 0, 0,
                                   0xF7, 0xCF}),
                     "Wrong amount of data waiting"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VogtlinPort, AFailedExchangeReadsAsNoResult)
{
    // With no device behind the path the exchange itself fails; the read reports no result and an
    // integer read yields 0.
    TVogtlinPort port = MfcPort("ttyNoSuchPort7");
    EXPECT_EQ(port.ReadS8(1, 35).Status, "No result to read");
    EXPECT_EQ(port.ReadU16(1, 24866).AsInteger, 0);
}

// A write is done when the controller echoes it; silence or a failed port
// says why not.
TEST(VogtlinPort, WritesWaitForTheEcho)
{
    const Bytes request = BuildWriteU8Request(1, 16697, 7);
    // The echo repeats the request's first six bytes and gets its own CRC, appended low byte first
    // as Modbus RTU sends it.
    Bytes echo(request.begin(), request.begin() + 6);
    const std::uint16_t crc = ModbusCrc16(echo);
    echo.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    echo.push_back(static_cast<std::uint8_t>(crc >> 8));
    ScriptedPeer answering(test::Answer(echo));
    TVogtlinPort port = MfcPort(answering.Path());
    EXPECT_EQ(port.WriteU8(1, 16697, 7).Status, "");
    ASSERT_TRUE(answering.WaitForRequests(1));
    EXPECT_EQ(answering.Requests()[0], request);

    ScriptedPeer silent(test::Silent());
    // Setting Port points the same object at a new path, and the next exchange uses it.
    port.Port = silent.Path();
    EXPECT_EQ(port.WriteU8(1, 16697, 7).Status, "Timeout while waiting for response");

    port.Port = "ttyNoSuchPort7";
    EXPECT_EQ(port.WriteF32(1, 6, 0.5f).Status, "Failed to setup Com port, port in use");
}

}  // namespace
}  // namespace gasmixer
