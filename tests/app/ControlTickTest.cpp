// The modes and the control tick against the simulated instruments: what
// reaches the valves and the controllers, tick by tick. Ticks are driven by
// hand on a hand-stepped clock; the long waits are recorded, not waited.
#include "Form1Fixture.h"

#include "mixer/MixerThread.h"
#include "SimulatorLogs.h"

#include "controls/RtIntegerEdit.h"
#include "instruments/RelayBoard.h"
#include "instruments/VogtlinPort.h"
#include "instruments/VogtlinRegisters.h"
#include "sim/SimulatorHost.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace gasmixer::test {
namespace {


// The window against the simulator host's MFC line and relay board, with the mixer ticked by hand
// on this thread, since the base leaves mixerThread false.
class ControlTickTest : public Form1Test {
protected:
    // Built before SetUp runs and destroyed only after TearDown has ended the program, so the
    // instruments answer for the window's whole life.
    sim::SimulatorHost host;

    void SetUp() override
    {
        // Must be filled before the base SetUp builds the window, whose port listing returns this
        // vector; the window then offers exactly these two paths.
        ports = {host.MfcLinePath(), host.RelayBoardPath()};
        Form1Test::SetUp();
    }

    // Both ports validated, the gases chosen, on the Operation tab.
    void Ready(const std::string& gasA, const std::string& gasB)
    {
        // The relay board goes in the solenoid list and the MFC line in the MFC list; the
        // assertion below stops here if the window refused the Operation tab.
        ClickItem(form->ListBoxPortSolenoid, host.RelayBoardPath());
        ClickItem(form->ListBoxPortMFC, host.MfcLinePath());
        ClickItem(form->ListBoxSetupGas1, gasA);
        ClickItem(form->ListBoxSetupGas2, gasB);
        ClickTab(OperationPage);
        ASSERT_EQ(ActivePage(), OperationPage);
    }

    void Apply(int gasAPpm)
    {
        // The ppm is set on the edit before the click because the Dilution click takes the mixture
        // from the form; 10000 ppm gives a constant method and 150 ppm a pulse method in the tests
        // below.
        form->RtIntegerEditGasAPPM->SetValue(gasAPpm);
        QTest::mouseClick(form->ButtonDilution, Qt::LeftButton);
    }

    // Each tick runs the control step and then moves the clock a quarter second, so Tick(4) covers
    // one second of timer ticks.
    void Tick(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            RunMixerTick(Mixer());
            clock.Advance(0.25 * OneSecond);
        }
    }

    // Writes are not acknowledged: an answered read on each line shows that
    // the instruments have taken every frame sent before it.
    void Settle()
    {
        SettleMfcLine();
        SettleRelayBoard();
    }

    void SettleMfcLine() { SettleMfcLineOf(host); }
    void SettleRelayBoard() { SettleRelayBoardOf(host); }
    Floats Setpoints(int address) { return SetpointsOf(host, address); }
    Masks ValveMasks() { return ValveMasksOf(host); }

    // One regulation step of a pulse method. A reply that misses its 50 ms
    // on a loaded machine leaves the totalizer unread, and such a tick
    // changes nothing: tick again, as the next timer tick would.
    void PulseTick()
    {
        // At most five tries; a try counts when no new Unread line appeared, that is, when the
        // totalizer was read and the step could regulate.
        for (int attempt = 0; attempt < 5; ++attempt) {
            const long unread = DevFeedbackCount(Unread);
            RunMixerTick(Mixer());
            if (DevFeedbackCount(Unread) == unread) return;
        }
        FAIL() << "the totalizer of MFC 1 was never read";
    }

    // Logged in the dev feedback by each tick that could not read MFC 1's totalizer, so its count
    // separates the ticks that regulated from those that did not.
    static constexpr const char* Unread = "A Totalizer not read: no pulse";

    long DevFeedbackCount(const std::string& line) const
    {
        // Counts whole lines equal to the text, so a line that merely contains it is not counted.
        const auto lines = Lines(form->MemoDevFeedback->toPlainText());
        return std::count(lines.begin(), lines.end(), line);
    }
};

TEST_F(ControlTickTest, ApplyMixtureOfADryConstantMethodSendsEachSetpointOnceAndOpensV4AndV5)
{
    Ready("O2", "Ar");
    // The totalizers must restart at the click itself, so both start times are compared with the
    // clock as it was just before Apply.
    const double applied = clock.Elapsed();
    Apply(10000);
    ASSERT_EQ(Mixer().Snapshot().MixingMethod, "A (constant) in B");
    EXPECT_EQ(Mixer().Snapshot().Mode, TMixerState::Dilution);
    EXPECT_EQ(form->LabelStatus->text(), "Dilution");
    EXPECT_EQ(Mixer().Snapshot().TotalizerA.StartTime, applied);
    EXPECT_EQ(Mixer().Snapshot().TotalizerB.StartTime, applied);

    Tick(4);
    Settle();
    // One-element vectors after four ticks: a constant method sends each setpoint once, not on
    // every tick.
    EXPECT_EQ(Setpoints(1), Floats{static_cast<float>(Mixer().Snapshot().RequiredFlowA)});
    EXPECT_EQ(Setpoints(2), Floats{static_cast<float>(Mixer().Snapshot().RequiredFlowB)});
    // Mask 24 has bits 3 and 4 set, which are V4 and V5 in the relay board's bit order.
    EXPECT_EQ(ValveMasks(), Masks{24});
    EXPECT_GT(Mixer().Snapshot().TotalizerB.Time, applied) << "read by the ticks";
    EXPECT_TRUE(dialogs.Errors.empty());
}

TEST_F(ControlTickTest, StopClosesEveryValveAndZeroesBothSetpointsAtOnceAndOnEveryTick)
{
    Ready("O2", "Ar");
    Apply(10000);
    Tick();
    // The click alone must send the closing frames; the settle follows before any tick runs.
    form->ButtonStop->click();
    Settle();
    EXPECT_EQ(From(ValveMasks(), 1), (Masks{0})) << "at the click, not at the next tick";
    Tick(3);
    Settle();
    // One closing mask at the click and one on each of the three ticks, with both setpoints zeroed
    // alongside.
    EXPECT_EQ(From(ValveMasks(), 1), (Masks{0, 0, 0, 0}));
    EXPECT_EQ(From(Setpoints(1), 1), (Floats{0, 0, 0, 0}));
    EXPECT_EQ(From(Setpoints(2), 1), (Floats{0, 0, 0, 0}));
    EXPECT_EQ(form->LabelStatus->text(), "Standby");
    EXPECT_TRUE(Mixer().Snapshot().Alarms.empty()) << "everything confirmed";
}

TEST_F(ControlTickTest, BypassSendsGasBAtFullScaleThroughV3)
{
    Ready("O2", "Ar");
    // Checked first because bypass sends gas B at this full scale, the 1.4 expected below.
    ASSERT_EQ(Mixer().Snapshot().MaxFlowB, 1.4f);
    form->ButtonBypass->click();
    Tick(2);
    Settle();
    // Mask 4 is bit 2, V3 alone; unlike a constant dilution, bypass repeats the mask and both
    // setpoints on each of the two ticks.
    EXPECT_EQ(ValveMasks(), (Masks{4, 4}));
    EXPECT_EQ(Setpoints(1), (Floats{0, 0}));
    EXPECT_EQ(Setpoints(2), (Floats{1.4f, 1.4f}));
    EXPECT_GT(Mixer().Snapshot().TotalizerA.Time, 0.0) << "Bypass reads the totalizers";
}

// The flush's phases run on the ticks, each until its deadline: no tick waits.
TEST_F(ControlTickTest, TheFlushRunsGasBThroughEachPathThenStandsBy)
{
    Ready("O2", "Ar");
    struct Phase {
        std::string status;
        double began;  // s after the click
    };
    std::vector<Phase> phases;
    const double clicked = clock.Elapsed();
    form->ButtonFlush->click();
    // Bounded at 60 ticks, 15 s, so a flush that never reaches Standby fails the size check
    // instead of looping forever.
    for (int tick = 0; tick < 60 && form->LabelStatus->text() != "Standby"; ++tick) {
        Tick();
        const std::string status = form->LabelStatus->text().toStdString();
        // A status is noted when it first appears, with its time after the click in seconds; the
        // status is read after the tick's quarter second has passed, so the first phase shows at
        // 0.25.
        if (phases.empty() || phases.back().status != status)
            phases.push_back({status, (clock.Elapsed() - clicked) / OneSecond});
    }
    Settle();
    // Mask 4 opens V3, 35 opens V1, V2 and V6, 40 opens V4 and V6, then all close; gas B runs at
    // full scale until the last phase and MFC 1 gets nothing during the flush.
    EXPECT_EQ(ValveMasks(), (Masks{4, 35, 40, 0}));
    EXPECT_EQ(Setpoints(2), (Floats{1.4f, 0}));
    EXPECT_TRUE(Setpoints(1).empty());
    EXPECT_TRUE(sleeps.empty());
    // The phases last 2, 5 and 2 s as their captions say: 0.25 + 2 = 2.25, + 5 = 7.25, + 2 = 9.25;
    // the 0.26 tolerance allows one tick of lateness.
    const std::vector<std::pair<const char*, double>> expected{{"Flush bypass line with gas B (2 sec)", 0.25},
                                                               {"Flush bubbler and chambers (5 sec)", 2.25},
                                                               {"Flush chambers with dry (2 sec)", 7.25},
                                                               {"Standby", 9.25}};
    ASSERT_EQ(phases.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(phases[i].status, expected[i].first);
        EXPECT_NEAR(phases[i].began, expected[i].second, 0.26) << expected[i].first;
    }

    // Once in Standby, a further tick sends its own closing mask and MFC 1's zero setpoint.
    Tick();
    Settle();
    EXPECT_EQ(ValveMasks().back(), 0);
    EXPECT_EQ(Setpoints(1), Floats{0});
}

TEST_F(ControlTickTest, APulseMethodPulsesLongerWhileBehindAndStopsWhileAhead)
{
    Ready("O2", "Ar");
    Apply(150);
    ASSERT_EQ(Mixer().Snapshot().MixingMethod, "A (pulse) in B");
    // No time since the reset: nothing is due, so nothing is behind.
    for (int tick = 0; tick < 2; ++tick) PulseTick();
    // An hour per tick keeps delivery far behind whatever the pulses let through.
    for (int hours = 1; hours <= 3; ++hours) {
        // Three hours pass before each of the last three steps, so the elapsed time reaches 10800
        // s only at the last one, which is why that line appears once.
        clock.Advance(OneHour);
        PulseTick();
    }
    Settle();

    // Each pulse is slept rather than waited, and each is 10 ms longer than the one before while
    // delivery stays behind.
    EXPECT_EQ(sleeps, (std::vector<std::uint32_t>{110, 120, 130})) << "the pulse lengths";
    // The two first steps each send 0, matching the two Stop flow lines; each pulse then sends
    // 0.035 and, after its sleep, 0, which leaves SetpointASent false.
    EXPECT_EQ(Setpoints(1), (Floats{0, 0, 0.035f, 0, 0.035f, 0, 0.035f, 0}));
    EXPECT_EQ(Setpoints(2), Floats{static_cast<float>(Mixer().Snapshot().RequiredFlowB)})
        << "gas B keeps its one setpoint";
    // Gas B and the valves get one frame for the whole run.
    EXPECT_EQ(ValveMasks(), Masks{24});
    EXPECT_EQ(Mixer().Snapshot().PulseCount, 3);
    EXPECT_EQ(Mixer().Snapshot().PulseExtraA, 3.0);
    EXPECT_FALSE(Mixer().Snapshot().SetpointASent);
    for (const char* line : {"A Send more flow 1", "A Send more flow 2", "A Send more flow 3"})
        EXPECT_EQ(DevFeedbackCount(line), 1) << line;
    EXPECT_EQ(DevFeedbackCount("A Stop flow"), 2);
    EXPECT_EQ(DevFeedbackCount("A Elapsed time          :10800 s"), 1);
    EXPECT_TRUE(dialogs.Errors.empty());
}

TEST_F(ControlTickTest, ASilentControllerInAPulseMethodGetsNoPulseUntilItAnswersAgain)
{
    Ready("O2", "Ar");
    Apply(150);
    ASSERT_EQ(Mixer().Snapshot().MixingMethod, "A (pulse) in B");
    // From here MFC 1 answers nothing; RunMixerTick is called directly because PulseTick would
    // fail after five unread tries.
    host.Mfc(1).Faults().Set({sim::FaultKind::Silent});
    for (int tick = 0; tick < 2; ++tick) {
        clock.Advance(OneHour);
        RunMixerTick(Mixer());
    }
    // Two unread ticks leave the totalizer NaN, the pulse counters as the plan set them and no
    // sleep, and raise no error box.
    EXPECT_EQ(DevFeedbackCount(Unread), 2) << "one line per tick";
    EXPECT_TRUE(std::isnan(Mixer().Snapshot().TotalizerA.Value));
    EXPECT_EQ(Mixer().Snapshot().PulseExtraA, 1.0);
    EXPECT_EQ(Mixer().Snapshot().PulseCount, 0);
    EXPECT_TRUE(sleeps.empty());
    EXPECT_TRUE(dialogs.Errors.empty()) << "no box per tick";

    // Once the fault is cleared, one step an hour later reads the totalizer and pulses: one 120 ms
    // sleep, then 0.035 and 0 to MFC 1.
    host.Mfc(1).Faults().Set({});
    clock.Advance(OneHour);
    PulseTick();
    Settle();
    EXPECT_EQ(sleeps, std::vector<std::uint32_t>{120});
    EXPECT_EQ(Setpoints(1), (Floats{0.035f, 0}));
}

TEST_F(ControlTickTest, StopStillReachesWhateverAnswers)
{
    Ready("O2", "Ar");
    Apply(10000);
    Tick();
    // The relay board stops answering before Stop, so only the MFC line can take the click's
    // frames.
    host.RelayBoard().Faults().Set({sim::FaultKind::Silent});
    form->ButtonStop->click();
    Tick(2);
    // Only the MFC line is settled: the silent board would never answer the settling read.
    SettleMfcLine();
    // Three zero setpoints: one at the click and one on each of the two ticks.
    EXPECT_EQ(From(Setpoints(1), 1), (Floats{0, 0, 0})) << "at the click and at each tick";
    EXPECT_EQ(From(Setpoints(2), 1), (Floats{0, 0, 0}));
    const auto allClosed = [](const Masks& masks) {
        return std::all_of(masks.begin(), masks.end(), [](int mask) { return mask == 0; });
    };

    host.RelayBoard().Faults().Set({});
    // Now the MFC line is lost for good while the board answers again; the closing masks must keep
    // coming on each tick.
    host.Mfc(2).Faults().Set({sim::FaultKind::Vanish});  // the MFC line is gone for good
    Tick(3);
    SettleRelayBoard();
    // At least one closing mask per tick; more may arrive, so only the count's floor and that all
    // are zero are checked.
    EXPECT_GE(From(ValveMasks(), 1).size(), 3u);
    EXPECT_TRUE(allClosed(From(ValveMasks(), 1)));
    // Losing the MFC line neither changes the mode nor shows an error box.
    EXPECT_EQ(Mixer().Snapshot().Mode, TMixerState::Standby);
    EXPECT_TRUE(dialogs.Errors.empty());
}

}  // namespace
}  // namespace gasmixer::test
