// Every mode change is told once, with who or what made it, and a program
// learns from that cause, not from the mode it finds, whether it was
// interfered with.
#include "SteppedRun.h"

#include "mixer/ProgramRunner.h"
#include "program/ProgramFile.h"
#include "sim/Faults.h"

#include <algorithm>

namespace gasmixer::test {
namespace {

using Cause = TransitionCause;
using Mode = TMixerState;

// A parse failure is reported with its line and reason, and an empty program is returned so the
// test can go on to fail on its own checks.
MixtureProgram Program(const char* text)
{
    ParsedProgram parsed = ParseProgram(text);
    EXPECT_TRUE(parsed.Program) << parsed.Error.Line << ": " << parsed.Error.Reason;
    return parsed.Program.value_or(MixtureProgram{});
}

// Started on the mixer with these steps below the header line.
ProgramRunner& StartProgram(TMixer& mixer, const std::string& steps)
{
    ProgramRunner& runner = mixer.Runner();
    // The header line is put before the steps, and Start returns an empty result when the program
    // is accepted.
    EXPECT_TRUE(runner.Start(Program(("step;a_ppm;h2o_ppm;b_limit;minutes\n" + steps).c_str())).empty());
    return runner;
}

bool Told(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(InProcessRunTest, EveryModeChangeIsToldWithItsCause)
{
    Ready("O2", "N2");
    // 0.01 hours is 36 seconds, so the 40 seconds run below is long enough for the automatic stop
    // to fire.
    mixer.SetCounterHours(0.01);  // 36 s
    mixer.ButtonDilutionClick({10000, 0, {}});
    // A second press in the same mode is still told as its own operator transition.
    mixer.ButtonDilutionClick({20000, 0, {}});  // the mode stays, the command is told
    mixer.ButtonFlushClick();
    // By the end of these 12 seconds the flush must have ended by itself, which is told with the
    // FlushEnded cause.
    RunFor(12);
    mixer.ButtonDilutionClick({10000, 0, {}});
    RunFor(40);
    mixer.ButtonBypassClick();
    RunFor(2);
    mixer.Close();
    // Only one Close transition is expected, so the second Close tells nothing.
    mixer.Close();
    EXPECT_EQ(view.Transitions, (std::vector<ModeTransition>{{Mode::Dilution, Cause::Operator},
                                                             {Mode::Dilution, Cause::Operator},
                                                             {Mode::Flushing, Cause::Operator},
                                                             {Mode::Standby, Cause::FlushEnded},
                                                             {Mode::Dilution, Cause::Operator},
                                                             {Mode::Standby, Cause::AutomaticStop},
                                                             {Mode::Bypass, Cause::Operator},
                                                             {Mode::Standby, Cause::Close}}));
    EXPECT_EQ(view.Status, "Bypass") << "the close leaves the window's caption to the window";
}

TEST_F(InProcessRunTest, AProgramsStepsAreItsOwnAndAnOperatorsPressEndsIt)
{
    Ready("O2", "N2");
    // Each step lasts one minute. After 61 seconds the runner is in step 2, the bypass.
    ProgramRunner& runner = StartProgram(mixer, "mixture;10000;0;;1\n"
                                                "bypass;;;;1\n"
                                                "stop;;;;0\n");
    RunFor(61);
    // The runner is polled before Running is read.
    runner.Poll();
    ASSERT_TRUE(runner.Running());
    EXPECT_EQ(view.Transitions, (std::vector<ModeTransition>{{Mode::Dilution, Cause::Program},
                                                             {Mode::Bypass, Cause::Program}}));
    // The mode is already Bypass, yet an operator's press still ends the program at step 2.
    mixer.ButtonBypassClick();
    EXPECT_FALSE(runner.Running()) << "the same mode, pressed by the operator";
    EXPECT_TRUE(Told(view.Lines, "Program ended at step 2 of 3: a mode button was pressed."));
    EXPECT_EQ(view.Transitions.back(), (ModeTransition{Mode::Bypass, Cause::Operator}));
}

TEST_F(InProcessRunTest, TheAutomaticStopEndsAProgramButAddedHoursDoNot)
{
    Ready("O2", "N2");
    ProgramRunner& runner = StartProgram(mixer, "mixture;10000;0;;10\n");
    mixer.SetCounterHours(0.01);  // 36 s
    // The counter is armed and added to after the program starts. At 30 seconds the program still
    // runs, and by 40 seconds the stop has fired.
    mixer.ButtonAddToCounterClick();
    RunFor(30);
    runner.Poll();
    EXPECT_TRUE(runner.Running()) << "moving the deadline is no interference";
    RunFor(10);
    EXPECT_EQ(mixer.Snapshot().Mode, Mode::Standby);
    EXPECT_FALSE(runner.Running());
    EXPECT_TRUE(Told(view.Lines, "Program ended at step 1 of 1: the automatic stop fired."));
}

// A lost line ends the program with its own line, once.
TEST_F(InProcessRunTest, ALostLineEndsAProgramWithItsOwnReason)
{
    Ready("O2", "N2");
    ProgramRunner& runner = StartProgram(mixer, "mixture;10000;0;;10\n");
    // Both controllers go silent, and the stop after 5 seconds of a lost line falls well inside
    // the 10 seconds run.
    mixer.SetLineLostStop(5);
    for (int address : {1, 2}) host.Mfc(address).SetFault({sim::FaultKind::Silent});
    RunFor(10);
    EXPECT_FALSE(runner.Running());
    EXPECT_EQ(view.Transitions.back(), (ModeTransition{Mode::Standby, Cause::LineLost}));
    // Exactly one "Program ended" line is told, whatever else the lost line reports.
    const auto ended = std::count_if(view.Lines.begin(), view.Lines.end(),
                                     [](const std::string& line) { return line.starts_with("Program ended"); });
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(Told(view.Lines, "Program ended at step 1 of 1: Stopped: MFC line not answering for 5 s"));
}

}  // namespace
}  // namespace gasmixer::test
