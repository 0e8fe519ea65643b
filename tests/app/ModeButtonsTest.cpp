// The mode buttons and the control tick without instruments: the fake port,
// or no port at all. Ticks are driven by hand on a hand-stepped clock.
#include "Form1Fixture.h"

#include "mixer/MixerThread.h"

#include "controls/RtFloatEdit.h"
#include "controls/RtIntegerEdit.h"
#include "mixer/MixerTestAccess.h"
#include "plot/MixturePlot.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace gasmixer::test {
namespace {

using Valves = std::array<std::uint8_t, 6>;

// The window with no ports listed; tests that need a port pick the fake one from the solenoid
// list, so no instrument answers and valve states are read from the mixer's snapshot.
class ModeButtonsTest : public Form1Test {
protected:
    // Nothing beyond the base, so ports stays empty.
    void SetUp() override
    {
        Form1Test::SetUp();
    }

    // The same step as with instruments: one control step, then a quarter second, so four ticks
    // make a second.
    void Tick(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            RunMixerTick(Mixer());
            clock.Advance(0.25 * OneSecond);
        }
    }

    std::string Status() const { return form->LabelStatus->text().toStdString(); }

    // Counts exact whole-line matches in the dev feedback.
    long DevFeedbackCount(const std::string& line) const
    {
        const auto lines = Lines(form->MemoDevFeedback->toPlainText());
        return std::count(lines.begin(), lines.end(), line);
    }

    // What the schematic shows: a valve is drawn closed when its cross bar is.
    bool DrawnClosed(int valve) const
    {
        // Valves are numbered from 1 while ValveBars is indexed from 0.
        const TValveBars& bars = ValveBars[static_cast<std::size_t>(valve - 1)];
        // Samples a point a third of the way from the closed bar's first end towards the valve's
        // centre; a black pixel there means the closed bar is drawn.
        const QPoint p = bars.Closed.First + (ValveCentre(bars) - bars.Closed.First) / 3;
        return form->Schematic.Picture().pixelColor(p) == Qt::black;
    }
};

TEST_F(ModeButtonsTest, NothingHappensUntilAButtonOrTheAutomaticStop)
{
    // Without a mode the ticks command nothing: the mode stays Unknown, shown as Undefined, and
    // every valve stays at 0.
    Tick(3);
    EXPECT_EQ(Mixer().Snapshot().Mode, TMixerState::Unknown);
    EXPECT_EQ(Status(), "Undefined");
    EXPECT_EQ(Mixer().Snapshot().ValveState, Valves{});
}

TEST_F(ModeButtonsTest, EachButtonSetsItsModeAndStatusAndAsksForTheSetpointAgain)
{
    struct Case {
        QPushButton* button;
        TMixerState mode;
        const char* status;
    };
    for (const Case& c : {Case{form->ButtonFlush, TMixerState::Flushing, "Flushing"},
                          Case{form->ButtonBypass, TMixerState::Bypass, "Bypass"},
                          Case{form->ButtonStop, TMixerState::Standby, "Standby"}}) {
        // Both flags are set before each click so the checks below show that the click cleared
        // them, making the next tick send the setpoint and start the method again.
        MixerTestAccess::MarkSetpointBSent(Mixer());
        MixerTestAccess::MarkMethodStarted(Mixer());
        c.button->click();
        EXPECT_EQ(Mixer().Snapshot().Mode, c.mode) << c.status;
        EXPECT_EQ(Status(), c.status);
        EXPECT_FALSE(Mixer().Snapshot().SetpointBSent) << c.status;
        EXPECT_FALSE(Mixer().Snapshot().MethodStarted) << c.status;
    }
    // The clicks only change the state; no valve or flow is commanded before a tick, so nothing
    // slept.
    EXPECT_TRUE(sleeps.empty()) << "the hardware follows at the next tick";
}

TEST_F(ModeButtonsTest, TheAutomaticStopFiresWithoutAnyPortAndReArmsItself)
{
    // The deadline starts one day after the clock's start, 2024-05-14 09:30:00 plus 1.0.
    ASSERT_EQ(Mixer().Snapshot().StopDeadline, EncodeDateTime(2024, 5, 15, 9, 30, 0));
    // One second past the deadline, so the next tick must stop even with no port chosen.
    clock.Set(EncodeDateTime(2024, 5, 15, 9, 30, 1));
    Tick();
    // The caption shows the deadline in force once the tick is over.
    EXPECT_EQ(form->GroupBox12->title().toStdString(), "Automatic stop: May 16 @ 09:30:01");
    EXPECT_EQ(Mixer().Snapshot().Mode, TMixerState::Standby);
    EXPECT_EQ(Status(), "Standby");
    // Re-armed one day from the tick's time, 09:30:01 on the 15th plus 1.0, which the caption
    // shows as May 16 @ 09:30:01.
    EXPECT_EQ(Mixer().Snapshot().StopDeadline, EncodeDateTime(2024, 5, 15, 9, 30, 1) + 1.0);
    EXPECT_TRUE(dialogs.Errors.empty());

    form->ButtonBypass->click();
    Tick();
    EXPECT_EQ(Mixer().Snapshot().Mode, TMixerState::Bypass);
    // Jumps past the re-armed deadline while in Bypass.
    clock.Set(Mixer().Snapshot().StopDeadline + OneSecond);
    Tick();
    EXPECT_EQ(Mixer().Snapshot().Mode, TMixerState::Standby) << "it fires again a day later";
    EXPECT_TRUE(dialogs.Errors.empty());
}

TEST_F(ModeButtonsTest, AddHoursToCounterSetsTheDeadlineFromNow)
{
    ChooseFakePorts();
    form->RtDoubleEditCounter->SetValue(2.0);
    form->ButtonAddToCounter->click();
    // Times count in days, so 2 hours is 2/24 added to now, not to the deadline in force.
    EXPECT_EQ(Mixer().Snapshot().StopDeadline, clock.Now() + 2.0 / 24) << "not added to the old deadline";

    form->ButtonBypass->click();
    Tick();
    form->RtDoubleEditCounter->SetValue(0.0);
    form->ButtonAddToCounter->click();
    // Zero hours puts the deadline at now; the mode changes only when a tick finds the deadline
    // passed, a quarter second later.
    EXPECT_EQ(Mixer().Snapshot().StopDeadline, clock.Now());
    EXPECT_EQ(Mixer().Snapshot().Mode, TMixerState::Bypass);
    clock.Advance(0.25 * OneSecond);
    Tick();
    EXPECT_EQ(Mixer().Snapshot().Mode, TMixerState::Standby) << "0 hours stops at the next tick";
}

TEST_F(ModeButtonsTest, TheFakePortRunsEveryModeQuietly)
{
    ChooseFakePorts();
    const TDateTime applied = clock.Now();
    // With the fake port the default mixture plans a pulse method; the click sets the deadline a
    // day on, restarts the B totalizer at the click and leaves A's start value NaN.
    form->ButtonDilution->click();
    ASSERT_EQ(Mixer().Snapshot().MixingMethod, "A (pulse) in B");
    EXPECT_EQ(Status(), "Dilution");
    EXPECT_EQ(Mixer().Snapshot().StopDeadline, applied + 1.0);
    EXPECT_TRUE(std::isnan(Mixer().Snapshot().TotalizerA.StartValue));
    EXPECT_EQ(Mixer().Snapshot().TotalizerB.StartTime, clock.Elapsed());

    Tick(3);
    // The dilution opens V4 and V5 and nothing else.
    EXPECT_EQ(Mixer().Snapshot().ValveState, (Valves{0, 0, 0, 1, 1, 0}));
    EXPECT_TRUE(std::isnan(Mixer().Snapshot().TotalizerA.Value));
    // Nothing to regulate with: no pulse, counters as the plan left them.
    EXPECT_EQ(DevFeedbackCount("A Totalizer not read: no pulse"), 3);
    EXPECT_EQ(Mixer().Snapshot().PulseExtraA, 1.0);
    EXPECT_EQ(Mixer().Snapshot().PulseCount, 0);
    EXPECT_TRUE(sleeps.empty());

    form->ButtonBypass->click();
    Tick();
    // Bypass leaves only V3 open.
    EXPECT_EQ(Mixer().Snapshot().ValveState, (Valves{0, 0, 1, 0, 0, 0}));
    form->ButtonFlush->click();
    // 40 ticks are 10 s, longer than the flush's 2, 5 and 2 s phases, which end with every valve
    // closed and Standby.
    Tick(40);
    EXPECT_EQ(Mixer().Snapshot().ValveState, Valves{});
    EXPECT_EQ(Mixer().Snapshot().Mode, TMixerState::Standby);
    EXPECT_TRUE(sleeps.empty()) << "the flush waits on the ticks, not in one";
    EXPECT_TRUE(dialogs.Errors.empty());
}

TEST_F(ModeButtonsTest, AMethodTheMixerDoesNotKnowCommandsNothingAndSaysSoOnce)
{
    const std::string said = "Unknown mixing method \"\": valves and flows left unchanged";
    ChooseFakePorts();
    // A fraction past the whole has no plan, and none was adopted before.
    MixerTestAccess::ForceMixingMethod(Mixer(), "");
    // 2,000,000 ppm is more than the whole, so Apply finds no plan and the forced empty method
    // stays.
    const MixtureRequest planless{2'000'000, 0, {}};
    Mixer().ButtonDilutionClick(planless);
    ASSERT_EQ(Mixer().Snapshot().MixingMethod, "");
    Tick(4);
    EXPECT_EQ(Mixer().Snapshot().Mode, TMixerState::Dilution);
    // Logged once across four ticks, not once per tick, and no valve or flag changes.
    EXPECT_EQ(DevFeedbackCount(said), 1);
    EXPECT_EQ(Mixer().Snapshot().ValveState, Valves{});
    EXPECT_FALSE(Mixer().Snapshot().MethodStarted);
    EXPECT_FALSE(Mixer().Snapshot().SetpointASent);
    EXPECT_TRUE(dialogs.Errors.empty());

    // A new Apply re-arms the message, so two more ticks log it a second time.
    Mixer().ButtonDilutionClick(planless);
    Tick(2);
    EXPECT_EQ(DevFeedbackCount(said), 2) << "said again for a new Apply Mixture";
}

TEST_F(ModeButtonsTest, AHumidifiedMethodDrawsTheWettingAndLeavesTheValvesToTheWorker)
{
    ChooseFakePorts();
    form->ButtonDilution->click();
    // As a humidified plan leaves the run state.
    MixerTestAccess::ForceMixingMethod(Mixer(), "A (constant) in B/H2O");
    MixerTestAccess::ForceWettingFraction(Mixer(), 0.4);

    // 39 and 40 sit on either side of the 0.4 fraction as a percentage; this first tick starts the
    // worker and only draws the valves.
    percentDrawn = 39;
    Tick();
    EXPECT_TRUE(Mixer().Snapshot().MethodStarted) << "the worker was started";
    EXPECT_EQ(Mixer().Snapshot().ValveState, Valves{}) << "no valve command of the tick's own";
    EXPECT_FALSE(DrawnClosed(1));
    EXPECT_FALSE(DrawnClosed(2));
    EXPECT_TRUE(DrawnClosed(3));
    EXPECT_TRUE(DrawnClosed(4));
    EXPECT_FALSE(DrawnClosed(5));
    EXPECT_TRUE(DrawnClosed(6));

    // At 40 the drawing shows V1 and V2 closed and V4 open, and the tick has sent both setpoints.
    percentDrawn = 40;
    Tick();
    EXPECT_TRUE(DrawnClosed(1));
    EXPECT_TRUE(DrawnClosed(2));
    EXPECT_FALSE(DrawnClosed(4));
    EXPECT_FALSE(DrawnClosed(5));
    EXPECT_TRUE(Mixer().Snapshot().SetpointASent);
    EXPECT_TRUE(Mixer().Snapshot().SetpointBSent);

    form->ButtonStop->click();
    EXPECT_FALSE(Mixer().Snapshot().MethodStarted);
}

// A button clicked in any of the flush's waits acts at once: the flush's
// next valve set never opens.
TEST_F(ModeButtonsTest, AButtonClickedDuringTheFlushActsAtOnce)
{
    struct Case {
        double into;  // s into the flush
        QPushButton* TForm1::*button;
        TMixerState after;
        Valves valves;
    };
    // 0.5 s falls in the 2 s first phase, 3.0 s in the 5 s phase and 8.0 s in the last; the
    // expected valves are the clicked mode's own, so no later flush set may open.
    for (const Case& c : {Case{0.5, &TForm1::ButtonStop, TMixerState::Standby, Valves{}},
                          Case{3.0, &TForm1::ButtonBypass, TMixerState::Bypass, Valves{0, 0, 1, 0, 0, 0}},
                          Case{8.0, &TForm1::ButtonStop, TMixerState::Standby, Valves{}}}) {
        // Each case starts a new program, so no flush or mode carries over from the case before.
        MakeForm();
        ChooseFakePorts();
        form->ButtonFlush->click();
        // 0.5 s is 2 ticks, 3.0 s is 12 and 8.0 s is 32.
        Tick(static_cast<int>(c.into / 0.25));
        (form.get()->*c.button)->click();
        // The button comes through a pointer to member so it is taken from the window MakeForm has
        // just replaced.
        Tick();
        EXPECT_EQ(Mixer().Snapshot().Mode, c.after) << c.into << " s into the flush";
        EXPECT_EQ(Mixer().Snapshot().ValveState, c.valves) << c.into << " s into the flush";
        // 40 more ticks, past the rest of any flush phase, check that the flush does not resume.
        Tick(40);
        EXPECT_EQ(Mixer().Snapshot().Mode, c.after) << "the flush does not come back";
        EXPECT_EQ(Mixer().Snapshot().ValveState, c.valves);
    }
}

// The delivery alarms as the mixer tells them: a warning under the mixer
// status while a gas is short, and a marker on the plot where each alarm
// rose and ended; an alarm that ends with the mixture leaves no marker.
TEST_F(ModeButtonsTest, DeliveryAlarmsShowUnderTheStatusAndOnThePlot)
{
    // Collects the labels of the plot's markers in order.
    const auto markers = [this] {
        std::vector<std::string> labels;
        for (const TPlotMarker& marker : form->MixturePlot->Trace().Markers()) labels.push_back(marker.Label);
        return labels;
    };
    EXPECT_TRUE(form->LabelDeliveryWarning->isHidden());
    // Each notice carries the gas letter, whether the alarm is up, its text and the time; the
    // warning shows one short line per gas, without the amounts.
    form->Tell(told::DeliveryAlarmChanged{{'A', true, "Gas A delivery short: 0.000 000 g of 0.500 000 g in the last minute",
                                clock.Now()}});
    form->Tell(told::DeliveryAlarmChanged{{'B', true, "Gas B delivery short: 0.100 000 g of 1.000 000 g in the last minute",
                                clock.Now()}});
    EXPECT_FALSE(form->LabelDeliveryWarning->isHidden());
    EXPECT_EQ(form->LabelDeliveryWarning->text(), "Gas A delivery short\nGas B delivery short");

    // A's end removes its line and keeps B's.
    form->Tell(told::DeliveryAlarmChanged{{'A', false, "Gas A delivery recovered", clock.Now()}});
    EXPECT_EQ(form->LabelDeliveryWarning->text(), "Gas B delivery short");
    // B ends with no text: the warning hides and no marker is added, so the plot holds the opening
    // Reset, both rises and A's recovery only.
    form->Tell(told::DeliveryAlarmChanged{{'B', false, {}, clock.Now()}});
    EXPECT_TRUE(form->LabelDeliveryWarning->isHidden());
    EXPECT_EQ(markers(), (std::vector<std::string>{"Reset", "Gas A short", "Gas B short", "Gas A recovered"}))
        << "after the Reset of the opening preview";
}

}  // namespace
}  // namespace gasmixer::test
