// The mixer against a line that stops answering, at each moment it can: the
// alarms it raises, the Standby a lost line forces, and what the close could
// and could not confirm, judged at the simulated instruments.
#include "SteppedRun.h"

#include "sim/Faults.h"

#include <algorithm>

namespace gasmixer::test {
namespace {

enum class Device { Relay, Mfc };

std::uint8_t LastMaskOf(sim::SimulatorHost& host) { return host.RelayBoard().ValveLog().back().mask; }
// WetRun: a humidified mixture, whose valves the wetting worker switches.
enum class Moment { Run, WetRun, Close, Flush };

struct FaultCase {
    const char* name;
    Device device;
    sim::FaultKind kind;
    Moment moment;
};

class FailSafeTest : public SteppedRunTest, public ::testing::WithParamInterface<FaultCase> {
protected:
    void Break(Device device, sim::FaultKind kind)
    {
        if (device == Device::Relay) {
            host.RelayBoard().Faults().Set({kind});
        } else {
            for (int address : {1, 2}) host.Mfc(address).SetFault({kind}, host.Now());
        }
    }

    bool Raised(const std::string& line) const
    {
        return std::any_of(view.MixerAlarms.begin(), view.MixerAlarms.end(),
                           [&](const MixerAlarm& alarm) { return alarm.Standing && alarm.Line == line; });
    }

};

TEST_P(FailSafeTest, ALostLineIsToldAndTheOtherLineIsLeftSafe)
{
    const FaultCase& c = GetParam();
    const bool relayLost = c.device == Device::Relay;
    const std::string line = relayLost ? "Relay board" : "MFC line";
    const AlarmKind lost = relayLost ? AlarmKind::RelayBoardLost : AlarmKind::MfcLineLost;
    const auto standing = [&] {
        const std::vector<StandingAlarm> alarms = mixer.Snapshot().Alarms;
        return std::count_if(alarms.begin(), alarms.end(), [&](const StandingAlarm& a) { return a.Kind == lost; });
    };
    Ready("O2", "N2");
    if (c.moment == Moment::Flush) {
        mixer.ButtonFlushClick();
        RunFor(1);
    } else {
        mixer.ButtonDilutionClick({10000, c.moment == Moment::WetRun ? 5000 : 0, {}});
        RunFor(10);
        ASSERT_NE(host.Mfc(1).Setpoint(), 0.0f) << "the mixture never flowed";
        ASSERT_EQ(MixerTestAccess::WettingThread(mixer) != nullptr, c.moment == Moment::WetRun);
    }
    Break(c.device, c.kind);

    if (c.moment == Moment::Run || c.moment == Moment::WetRun) {
        // A board that refuses shows it at the worker's next valve command,
        // up to a 3 s cycle later; its silence counts from there.
        RunFor(c.moment == Moment::WetRun ? 7 : 5);
        EXPECT_TRUE(Raised(line + " not answering"));
        EXPECT_EQ(standing(), 1) << "standing as its kind";
        EXPECT_EQ(mixer.Snapshot().Mode, TMixerState::Dilution) << "an alarm alone stops nothing";
        RunFor(30);
        const std::string stop = "Stopped: " + line + " not answering for 30 s";
        EXPECT_EQ(mixer.Snapshot().Mode, TMixerState::Standby);
        EXPECT_EQ(view.Transitions.back(), (ModeTransition{TMixerState::Standby, TransitionCause::LineLost}));
        EXPECT_EQ(view.Status, stop);
        EXPECT_EQ(view.StoppedLines, std::vector<std::string>{stop});
        EXPECT_EQ(MixerTestAccess::WettingThread(mixer), nullptr) << "the wet method ended with the run";
    }
    if (c.moment == Moment::Flush) {
        RunFor(12);
        EXPECT_TRUE(Raised(line + " not answering"));
        EXPECT_EQ(standing(), 1) << "standing as its kind";
        EXPECT_EQ(mixer.Snapshot().Mode, TMixerState::Standby) << "the flush ends as ever";
        EXPECT_EQ(view.Transitions.back(), (ModeTransition{TMixerState::Standby, TransitionCause::FlushEnded}));
        EXPECT_TRUE(view.StoppedLines.empty()) << "a mixer in Standby has nothing to stop";
    }
    // The line that answers has its safe state confirmed, at the close at the latest.
    const double closing = Seconds();
    const CloseOutcome outcome = mixer.Close();
    if (relayLost) {
        const std::string why = c.kind == sim::FaultKind::Refuse ? "refused the command" : "does not answer";
        EXPECT_EQ(outcome.Unconfirmed, std::vector<std::string>{"valves closed (relay board " + why + ")"});
        EXPECT_EQ(host.Mfc(1).Setpoint(), 0.0f);
        EXPECT_EQ(host.Mfc(2).Setpoint(), 0.0f);
    } else {
        EXPECT_EQ(outcome.Unconfirmed, (std::vector<std::string>{"MFC 1 setpoint 0", "MFC 2 setpoint 0"}));
        EXPECT_EQ(LastMaskOf(host), 0);
    }
    EXPECT_NEAR(Seconds() - closing, 10.0, 1.0) << "sent again for 10 s";
    EXPECT_TRUE(std::count(view.Lines.begin(), view.Lines.end(), NotConfirmedLine(outcome.Unconfirmed.front())) > 1)
        << "each round told on the Debug tab";
    EXPECT_TRUE(view.Errors.empty());
}

INSTANTIATE_TEST_SUITE_P(
    FaultsAndMoments, FailSafeTest,
    ::testing::Values(FaultCase{"RelaySilentInARun", Device::Relay, sim::FaultKind::Silent, Moment::Run},
                      FaultCase{"MfcSilentInARun", Device::Mfc, sim::FaultKind::Silent, Moment::Run},
                      FaultCase{"MfcVanishesInARun", Device::Mfc, sim::FaultKind::Vanish, Moment::Run},
                      // A board that answers but moves no valve is as good as a silent one.
                      FaultCase{"RelaySilentInAWetRun", Device::Relay, sim::FaultKind::Silent, Moment::WetRun},
                      FaultCase{"RelayRefusesInAWetRun", Device::Relay, sim::FaultKind::Refuse, Moment::WetRun},
                      FaultCase{"RelaySilentAtTheClose", Device::Relay, sim::FaultKind::Silent, Moment::Close},
                      FaultCase{"MfcSilentAtTheClose", Device::Mfc, sim::FaultKind::Silent, Moment::Close},
                      FaultCase{"MfcVanishesAtTheClose", Device::Mfc, sim::FaultKind::Vanish, Moment::Close},
                      FaultCase{"RelaySilentInTheFlush", Device::Relay, sim::FaultKind::Silent, Moment::Flush},
                      FaultCase{"MfcSilentInTheFlush", Device::Mfc, sim::FaultKind::Silent, Moment::Flush},
                      FaultCase{"MfcVanishesInTheFlush", Device::Mfc, sim::FaultKind::Vanish, Moment::Flush}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

// The alarm ends when the line answers again; the mixer stays in Standby.
TEST_F(SteppedRunTest, ALineThatAnswersAgainEndsItsAlarmAndTheMixerStaysInStandby)
{
    Ready("O2", "N2");
    mixer.ButtonDilutionClick({10000, 0, {}});
    RunFor(5);
    host.RelayBoard().Faults().Set({sim::FaultKind::Silent});
    RunFor(40);
    ASSERT_EQ(mixer.Snapshot().Mode, TMixerState::Standby);
    host.RelayBoard().Faults().Set({});
    RunFor(3);
    ASSERT_FALSE(view.MixerAlarms.empty());
    EXPECT_FALSE(view.MixerAlarms.back().Standing);
    EXPECT_TRUE(mixer.Snapshot().Alarms.empty());
    EXPECT_EQ(mixer.Snapshot().Mode, TMixerState::Standby);
    EXPECT_EQ(LastMaskOf(host), 0);
}

// A command the board does not confirm stands as an alarm, and is sent again
// at each tick until it is, for up to 10 s.
TEST_F(SteppedRunTest, AnUnconfirmedValveCommandIsSentAgainUntilConfirmed)
{
    Ready("O2", "N2");
    host.RelayBoard().Faults().Set({sim::FaultKind::Exception});
    mixer.ButtonDilutionClick({10000, 0, {}});
    RunFor(2);
    const std::vector<StandingAlarm> standing = mixer.Snapshot().Alarms;
    ASSERT_EQ(standing.size(), 1u);
    EXPECT_EQ(standing[0].Kind, AlarmKind::CommandUnconfirmed);
    EXPECT_EQ(standing[0].Text, "Not confirmed: valves V4, V5 open (relay board refused the command)");
    EXPECT_EQ(standing[0].Since, view.MixerAlarms.front().Time) << "it stands since it rose";
    host.RelayBoard().Faults().Set({});
    RunFor(2);
    EXPECT_TRUE(mixer.Snapshot().Alarms.empty());
    EXPECT_EQ(LastMaskOf(host), 0b011000);
    EXPECT_EQ(view.MixerAlarms.back().Line, "Confirmed: valves V4, V5 open");
    EXPECT_EQ(view.MixerAlarms.back().Kind, AlarmKind::CommandUnconfirmed) << "its end names the kind that ended";
}

TEST_F(SteppedRunTest, ARunningMixerKeepsItsPorts)
{
    Ready("O2", "N2");
    mixer.ButtonDilutionClick({10000, 0, {}});
    RunFor(2);
    EXPECT_FALSE(mixer.ChoosePorts("ttyUSB7", ""));
    EXPECT_EQ(view.SetupLines.back(), "Stop the mixer before changing ports");
    EXPECT_EQ(mixer.Snapshot().RelayPort, host.RelayBoardPath());
    EXPECT_EQ(mixer.Snapshot().MfcPort, host.MfcLinePath());
    mixer.ButtonStopClick();
    EXPECT_TRUE(mixer.ChoosePorts(host.RelayBoardPath(), host.MfcLinePath()));
}

// A Stop during any of the flush's waits closes the valves at once, and none
// of the flush's valves open after it.
TEST_F(SteppedRunTest, AStopDuringTheFlushClosesAtOnceAndNothingOpensAfter)
{
    Ready("O2", "N2");
    for (const double into : {0.5, 3.0, 8.0}) {
        mixer.ButtonFlushClick();
        RunFor(into, 0.25, 0.25);
        mixer.ButtonStopClick();
        const sim::TimePoint stopped = host.Now();
        EXPECT_EQ(LastMaskOf(host), 0) << into << " s into the flush";
        RunFor(12, 0.25, 0.25);
        const auto log = host.RelayBoard().ValveLog();
        EXPECT_TRUE(std::all_of(log.begin(), log.end(),
                                [&](const sim::ValveCommand& v) { return v.received < stopped || v.mask == 0; }))
            << into << " s into the flush";
    }
}

// A view that plans again on the adoption finds the state the command left.
TEST_F(SteppedRunTest, APlanIsToldAfterTheStateItLeft)
{
    Ready("O2", "N2");
    mixer.ButtonDilutionClick({10000, 0, {}});
    ASSERT_TRUE(view.StateAtAdoption.has_value());
    EXPECT_EQ(view.StateAtAdoption->Mode, TMixerState::Dilution);
    EXPECT_EQ(view.StateAtAdoption->MixingMethod, "A (constant) in B");
}

}  // namespace
}  // namespace gasmixer::test
