// Injected faults, seen from the program's side of each line.

#include "RawPort.h"
#include "sim/ModbusRtu.h"
#include "sim/SimulatorHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace gasmixer::sim {
namespace {

using test::RawPort;
using test::Received;
using test::WithCrc;
using namespace std::chrono_literals;

// LateButWhole compares Received::firstByteAfter against this value, and the Delayed cases arm the
// fault with the same value, so both move together.
constexpr auto Delay = 250ms;

// One parameterized case: the fault to arm, and a checker that compares the reply under the fault
// with the reply captured before the fault was set.
struct FaultCase {
    const char* name;
    Fault fault;
    // Judges what came back, given the reply of a healthy device.
    std::function<void(const Received& got, const Bytes& healthy)> check;
};

// gtest calls this to print a parameter, so failure messages show the case name instead of raw
// bytes.
void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.name;
}

// gtest appends this to each instantiated test's name, so names must be unique and use only
// letters, digits and underscores.
std::string CaseName(const ::testing::TestParamInfo<FaultCase>& info)
{
    return info.param.name;
}

// Silent sends no bytes but keeps the line open, which is what tells it apart from Vanish.
void NoReply(const Received& got, const Bytes&)
{
    EXPECT_TRUE(got.bytes.empty());
    EXPECT_FALSE(got.hungUp);
}

void Healthy(const Received& got, const Bytes& healthy)
{
    EXPECT_EQ(got.bytes, healthy);
}

void Truncated(const Received& got, const Bytes& healthy)
{
    // Truncated drops exactly the last byte of the healthy reply and keeps the rest unchanged.
    EXPECT_EQ(got.bytes, Bytes(healthy.begin(), healthy.end() - 1));
}

void LateButWhole(const Received& got, const Bytes& healthy)
{
    EXPECT_EQ(got.bytes, healthy);
    EXPECT_GE(got.firstByteAfter, Delay);
}

void NoiseFirst(const Received& got, const Bytes& healthy)
{
    // Garbage puts noise in front of the reply. The ASSERT guards the iterator arithmetic below,
    // which would run before begin() if the reply were shorter. The noise bytes themselves are not
    // checked.
    ASSERT_GT(got.bytes.size(), healthy.size());
    EXPECT_EQ(Bytes(got.bytes.end() - static_cast<long>(healthy.size()), got.bytes.end()), healthy);
}

void HungUp(const Received& got, const Bytes&)
{
    // Vanish hangs up the line and sends no bytes.
    EXPECT_TRUE(got.hungUp);
    EXPECT_TRUE(got.bytes.empty());
}

// ---- MFC line: a device-type read of MFC 1

const Bytes TypeRequest = WithCrc({1, 3, 0, 35, 0, 4});

// gtest builds a new fixture for each case, so each case gets a fresh simulator and port, and a
// fault armed in one case never reaches the next.
class MfcFault : public ::testing::TestWithParam<FaultCase> {
protected:
    SimulatorHost host;
    RawPort port{host.MfcLinePath()};
};

TEST_P(MfcFault, ShowsOnTheLine)
{
    // The healthy reply is taken first on the same port, so each check compares against what this
    // simulator really answers. 13 bytes is its length for this read.
    const Bytes healthy = port.Exchange(TypeRequest).bytes;
    ASSERT_EQ(healthy.size(), 13u);
    host.Mfc(1).Faults().Set(GetParam().fault);
    // The fault is set on the controller the request addresses (MFC 1), not on the whole line.
    GetParam().check(port.Exchange(TypeRequest), healthy);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, MfcFault,
    ::testing::Values(
        FaultCase{"None", {}, Healthy}, FaultCase{"Silent", {FaultKind::Silent}, NoReply},
        FaultCase{"Exception", {FaultKind::Exception},
                  [](const Received& got, const Bytes&) {
                      // Under Exception the reply is this fixed short frame with a valid checksum,
                      // whatever data the healthy reply held.
                      EXPECT_EQ(got.bytes, WithCrc({1, 0x83, 4}));
                  }},
        FaultCase{"Truncated", {FaultKind::Truncated}, Truncated},
        FaultCase{"CorruptChecksum", {FaultKind::CorruptChecksum},
                  [](const Received& got, const Bytes& healthy) {
                      // CorruptChecksum keeps the length and the payload and damages only the
                      // final two bytes, so the frame fails HasValidCrc.
                      ASSERT_EQ(got.bytes.size(), healthy.size());
                      EXPECT_FALSE(HasValidCrc(got.bytes));
                      EXPECT_EQ(Bytes(got.bytes.begin(), got.bytes.end() - 2), Bytes(healthy.begin(), healthy.end() - 2));
                  }},
        FaultCase{"Delayed", {FaultKind::Delayed, Delay}, LateButWhole},
        FaultCase{"Garbage", {FaultKind::Garbage}, NoiseFirst}, FaultCase{"Vanish", {FaultKind::Vanish}, HungUp}),
    CaseName);

// Both controllers share one line, and the first request byte picks the controller. A fault on MFC
// 2 silences only requests sent to address 2.
TEST(MfcFaults, FaultOfOneControllerLeavesTheOtherAnswering)
{
    SimulatorHost host;
    RawPort port{host.MfcLinePath()};
    host.Mfc(2).Faults().Set({FaultKind::Silent});
    EXPECT_TRUE(port.Exchange(WithCrc({2, 3, 0, 35, 0, 4})).bytes.empty());
    EXPECT_EQ(port.Exchange(TypeRequest).bytes.size(), 13u);
}

TEST(MfcFaults, SilentControllerIgnoresWritesAndRefusingOneDoesNotAct)
{
    SimulatorHost host;
    RawPort port{host.MfcLinePath()};
    const Bytes setpoint = WithCrc({1, 16, 0, 6, 0, 2, 4, 0x3D, 0x4C, 0xCC, 0xCD});  // 0.05
    // Silent and Exception both leave the setpoint at 0, so neither fault lets the write take
    // effect.
    for (FaultKind kind : {FaultKind::Silent, FaultKind::Exception}) {
        host.Mfc(1).Faults().Set({kind});
        port.Exchange(setpoint, 300ms);
        EXPECT_EQ(host.Mfc(1).Setpoint(), 0.0f);
    }
    host.Mfc(1).Faults().Set({FaultKind::Truncated});
    port.Exchange(setpoint);
    EXPECT_EQ(host.Mfc(1).Setpoint(), 0.05f) << "a damaged reply should not undo the write";
}

// The switch is acknowledged as ever: only the table read back tells.
TEST(MfcFaults, ARefusingControllerKeepsItsGasTableAndAnswersTheRest)
{
    SimulatorHost host;
    RawPort port{host.MfcLinePath()};
    host.Mfc(1).Faults().Set({FaultKind::Refuse});
    const Bytes toTable4 = WithCrc({1, 6, 0x41, 0x39, 0, 4});  // register 16697
    EXPECT_EQ(port.Exchange(toTable4).bytes, toTable4);
    // The table in use stays at 2 after the refused switch.
    EXPECT_EQ(host.Mfc(1).TableInUse(), 2);
    const Bytes setpoint = WithCrc({1, 16, 0, 6, 0, 2, 4, 0x3D, 0x4C, 0xCC, 0xCD});  // 0.05
    port.Exchange(setpoint);
    EXPECT_EQ(host.Mfc(1).Setpoint(), 0.05f) << "only the table switch is refused";
    // Setting a default Fault clears the refusal, and the same request then switches the table.
    host.Mfc(1).Faults().Set({});
    port.Exchange(toTable4);
    EXPECT_EQ(host.Mfc(1).TableInUse(), 4);
}

TEST(MfcFaults, VanishingClosesTheLineOnce)
{
    SimulatorHost host;
    host.Mfc(1).Faults().Set({FaultKind::Vanish});
    RawPort port{host.MfcLinePath()};
    EXPECT_TRUE(port.Exchange(TypeRequest).hungUp);
    EXPECT_EQ(host.Mfc(1).Faults().Current(), Fault{}) << "the fault stays armed";
    EXPECT_TRUE(port.Exchange(WithCrc({2, 3, 0, 35, 0, 4})).hungUp) << "MFC 2 shares the vanished line";
    // The relay board has its own line, and a vanished MFC line leaves it answering.
    EXPECT_EQ(RawPort(host.RelayBoardPath()).Exchange({254, 33}).bytes, Bytes{85});
}

TEST(MfcLineFraming, BadCrcAndCutRequestsAreIgnored)
{
    SimulatorHost host;
    RawPort port{host.MfcLinePath()};
    // Flipping one bit of the last checksum byte makes the request invalid. The controller must
    // ignore it and send no reply of any kind.
    Bytes bad = TypeRequest;
    bad.back() ^= 0x01;
    EXPECT_TRUE(port.Exchange(bad, 300ms).bytes.empty());

    // Only four bytes of the request are sent. After 50 ms of silence they must not be joined to
    // the next request, which is answered in full.
    port.Write(Bytes(TypeRequest.begin(), TypeRequest.begin() + 4));  // then silence
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(port.Exchange(TypeRequest).bytes.size(), 13u);
}

// ---- relay board: an analog read (two reply bytes)

const Bytes AnalogRequest{254, 158};

// As with MfcFault, each case gets a fresh simulator and port.
class RelayFault : public ::testing::TestWithParam<FaultCase> {
protected:
    SimulatorHost host;
    RawPort port{host.RelayBoardPath()};
};

TEST_P(RelayFault, ShowsOnTheLine)
{
    // The healthy analog reply is two bytes, and the checkers below judge each byte separately.
    const Bytes healthy = port.Exchange(AnalogRequest).bytes;
    ASSERT_EQ(healthy.size(), 2u);
    host.RelayBoard().Faults().Set(GetParam().fault);
    GetParam().check(port.Exchange(AnalogRequest), healthy);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RelayFault,
    ::testing::Values(FaultCase{"None", {}, Healthy}, FaultCase{"Silent", {FaultKind::Silent}, NoReply},
                      FaultCase{"WrongFirstByte", {FaultKind::Exception},
                                [](const Received& got, const Bytes& healthy) {
                                    // On the relay board, Exception changes only the first byte of
                                    // the reply and keeps the second.
                                    ASSERT_EQ(got.bytes.size(), 2u);
                                    EXPECT_NE(got.bytes[0], healthy[0]);
                                    EXPECT_EQ(got.bytes[1], healthy[1]);
                                }},
                      FaultCase{"Truncated", {FaultKind::Truncated}, Truncated},
                      FaultCase{"CorruptLastByte", {FaultKind::CorruptChecksum},
                                [](const Received& got, const Bytes& healthy) {
                                    // CorruptChecksum here changes the second byte and keeps the
                                    // first.
                                    ASSERT_EQ(got.bytes.size(), 2u);
                                    EXPECT_EQ(got.bytes[0], healthy[0]);
                                    EXPECT_NE(got.bytes[1], healthy[1]);
                                }},
                      FaultCase{"Delayed", {FaultKind::Delayed, Delay}, LateButWhole},
                      FaultCase{"Garbage", {FaultKind::Garbage}, NoiseFirst},
                      FaultCase{"Vanish", {FaultKind::Vanish}, HungUp}),
    CaseName);

TEST(RelayFaults, ARefusingBoardAnswersItsValveCommandsWithoutSwitching)
{
    SimulatorHost host;
    RawPort port{host.RelayBoardPath()};
    host.RelayBoard().Faults().Set({FaultKind::Refuse});
    // Refuse answers a valve command with a single byte that is not 85, and it records no valve
    // change. Reads and the link test still answer normally.
    const Bytes reply = port.Exchange({254, 40, 19}).bytes;
    ASSERT_EQ(reply.size(), 1u);
    EXPECT_NE(reply[0], 85);
    EXPECT_TRUE(host.RelayBoard().ValveLog().empty());
    EXPECT_EQ(port.Exchange({254, 33}).bytes, Bytes{85}) << "it still answers the link test";
    EXPECT_EQ(port.Exchange(AnalogRequest).bytes.size(), 2u) << "and the analog input";
}

TEST(RelayFaults, LinkTestRefusedWithAnotherByte)
{
    SimulatorHost host;
    RawPort port{host.RelayBoardPath()};
    host.RelayBoard().Faults().Set({FaultKind::Exception});
    // Exception on the link test gives a single byte that is not the healthy 85.
    const Bytes reply = port.Exchange({254, 33}).bytes;
    ASSERT_EQ(reply.size(), 1u);
    EXPECT_NE(reply[0], 85);
}

}  // namespace
}  // namespace gasmixer::sim
