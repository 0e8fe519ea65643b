// Every way out leaves the mixer safe: stop signals take the window's own
// shut-down through the event loop, and a failing tick never stops the timer.
#include "Form1Fixture.h"
#include "SimulatorLogs.h"

#include "app/QtOperatorDialogs.h"
#include "mixer/MixerTestAccess.h"
#include "mixer/MixerThread.h"
#include "mixer/RelayLine.h"
#include "mixer/SafeState.h"
#include "mixer/SignalBridge.h"
#include "records/EquipmentRecord.h"
#include "sim/Faults.h"
#include "sim/SimulatorHost.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace gasmixer::test {
namespace {

using namespace std::chrono_literals;

constexpr int Patience = 10'000;  // ms; generous, only a hang should reach it

// The slot throws on every timeout. The test needs three things: the exception is caught outside
// the slot, its message reaches the fixture's dialogs as an error, and the timer is still active
// after at least three ticks. If a throw stopped the timer, ticks would stay at one and the wait
// would run out.
TEST_F(Form1Test, ATimerWhoseEveryTickFailsKeepsTicking)
{
    QTimer timer;
    int ticks = 0;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] {
        ++ticks;
        throw std::runtime_error("tick failed");
    });
    timer.start(1);
    EXPECT_TRUE(QTest::qWaitFor([&ticks] { return ticks >= 3; }, Patience));
    EXPECT_TRUE(timer.isActive());
    ASSERT_FALSE(dialogs.Errors.empty());
    EXPECT_EQ(dialogs.Errors.front(), "tick failed");
}

// The valves as the simulated relay board saw them: the mixer's own record
// of them changes whether or not a frame left.
class StopSignalTest : public Form1Test, public ::testing::WithParamInterface<int> {
protected:
    sim::SimulatorHost host{{.announce = false, .waterTemperature = 20.0, .pacing = false, .trace = {}}};
    int delivered = 0;

    void SetUp() override
    {
        // The ports are assigned before the base SetUp runs, so what the base builds already
        // offers the simulator's two lines in the port lists.
        ports = {host.MfcLinePath(), host.RelayBoardPath()};
        Form1Test::SetUp();
    }

    std::unique_ptr<SignalBridge> BridgeClosingTheWindow()
    {
        // The bridge calls this with the signal number. Keeping the number lets the tests see both
        // whether the callback has run yet and for which signal.
        return std::make_unique<SignalBridge>([this](int signalNumber) {
            delivered = signalNumber;
            form->close();
        });
    }
};

// Opens the relay line, sets the valve positions and checks that the simulated board really
// reported them (mask 35) before any signal, so the final 0 can only come from the close.
TEST_P(StopSignalTest, ClosesTheWindowFromTheEventLoopWithTheValvesClosed)
{
    ClickItem(form->ListBoxPortSolenoid, host.RelayBoardPath());
    MixerTestAccess::SetValvePositions(Mixer(), 1, 1, 0, 0, 0, 1);
    SettleRelayBoardOf(host);
    ASSERT_EQ(ValveMasksOf(host).back(), 35);
    const auto bridge = BridgeClosingTheWindow();

    // Right after raise, the callback has not run and the window is still up. The close has to
    // wait for the event loop, which the following qWaitFor spins.
    ASSERT_EQ(raise(GetParam()), 0);
    EXPECT_EQ(delivered, 0) << "nothing runs inside the handler";
    EXPECT_TRUE(form->isVisible());

    ASSERT_TRUE(QTest::qWaitFor([this] { return !form->isVisible(); }, Patience));
    EXPECT_EQ(delivered, GetParam());
    // The board is settled before its last seen mask is read, so frames sent by the close are
    // counted.
    SettleRelayBoardOf(host);
    EXPECT_EQ(ValveMasksOf(host).back(), 0);
}

// Runs the test once per signal in SignalBridge::Signals. sigabbrev_np gives the name without its
// SIG prefix, so the SIGTERM case is named TERM.
INSTANTIATE_TEST_SUITE_P(EachStopSignal, StopSignalTest, ::testing::ValuesIn(SignalBridge::Signals),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

TEST_F(Form1Test, StopSignalsThatComeTogetherCloseOnceAndTheOldHandlersComeBack)
{
    struct sigaction before {};
    // SIGHUP's handler is read before the bridge exists and again after it is gone, to show that
    // the destructor restores earlier handlers.
    sigaction(SIGHUP, nullptr, &before);
    {
        int calls = 0;
        const SignalBridge bridge([&calls](int) { ++calls; });
        EXPECT_THROW(SignalBridge([](int) {}), std::logic_error) << "one bridge at a time";
        raise(SIGTERM);
        raise(SIGINT);
        // Once the first call has come, the count is checked at 1: the SIGINT raised right after
        // the SIGTERM did not add a second call.
        EXPECT_TRUE(QTest::qWaitFor([&calls] { return calls > 0; }, Patience));
        EXPECT_EQ(calls, 1);
    }
    struct sigaction after {};
    sigaction(SIGHUP, nullptr, &after);
    // Only the handler field is compared. Equal means the bridge put back what was installed
    // before it.
    EXPECT_EQ(after.sa_handler, before.sa_handler);
    const SignalBridge again([](int) {});  // the slot is free again
}

using StopSignalOnEquipmentTest = StopSignalTest;

TEST_F(StopSignalOnEquipmentTest, TermLeavesAllValvesClosedAndBothSetpointsAtZero)
{
    ClickItem(form->ListBoxPortSolenoid, host.RelayBoardPath());
    ClickItem(form->ListBoxPortMFC, host.MfcLinePath());
    MixerTestAccess::SetValvePositions(Mixer(), 1, 1, 0, 0, 0, 1);
    MixerTestAccess::SetMFCFlow(Mixer(), 1, 0.05);
    MixerTestAccess::SetMFCFlow(Mixer(), 2, 0.5);
    // MFC 2 is confirmed at 0.5 on the simulated line before the signal, so a zero afterwards,
    // read from the simulator rather than the mixer's record, comes from the close.
    ASSERT_FLOAT_EQ(host.Mfc(2).Setpoint(), 0.5f);
    const auto bridge = BridgeClosingTheWindow();

    ASSERT_EQ(raise(SIGTERM), 0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !form->isVisible(); }, Patience));

    SettleRelayBoardOf(host);
    SettleMfcLineOf(host);
    EXPECT_EQ(ValveMasksOf(host).back(), 0);
    EXPECT_EQ(host.Mfc(1).Setpoint(), 0.0f);
    EXPECT_EQ(host.Mfc(2).Setpoint(), 0.0f);
}

// Whether the process has a handler of its own for the signal.
bool Catches(qint64 pid, int signalNumber)
{
    // Reads the SigCgt line of /proc/<pid>/status, a hex mask whose bit n-1 is set when signal n
    // has a handler. For SIGTERM (15) that is bit 14, value 0x4000. substr(7) drops the "SigCgt:"
    // label and stoull skips the whitespace after it. A missing line or an unreadable file gives
    // false.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("SigCgt:"))
            return (std::stoull(line.substr(7), nullptr, 16) >> (signalNumber - 1)) & 1u;
    return false;
}

TEST(ProgramStopSignal, TermEndsTheProgramThroughItsOwnShutDown)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The built program runs on Qt's offscreen platform so it needs no display; SIGTERM is then
    // sent to it from outside with kill.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    program.start(GASMIXER_PROGRAM_PATH, {});
    ASSERT_TRUE(program.waitForStarted(Patience));
    const qint64 pid = program.processId();
    // Only once the handler is in place is the signal the program's to handle.
    ASSERT_TRUE(QTest::qWaitFor([pid] { return Catches(pid, SIGTERM); }, Patience));

    ASSERT_EQ(kill(static_cast<pid_t>(pid), SIGTERM), 0);
    ASSERT_TRUE(program.waitForFinished(Patience));
    // A process ended by the default action of SIGTERM reports CrashExit. NormalExit with code 0
    // means the handler ran and the program returned through its own shut-down.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "not killed by the signal";
    EXPECT_EQ(program.exitCode(), 0);
}

// A close the equipment does not confirm says so in a box before the window
// goes; a signal meanwhile is only noted.
TEST_F(StopSignalOnEquipmentTest, AnUnconfirmedCloseIsToldAndASecondSignalIsNoted)
{
    ClickItem(form->ListBoxPortSolenoid, host.RelayBoardPath());
    ClickItem(form->ListBoxPortMFC, host.MfcLinePath());
    MixerTestAccess::SetValvePositions(Mixer(), 1, 1, 0, 0, 0, 1);
    // The relay board stops answering, so the close cannot confirm the valves and must show the
    // error box, while the MFC line still answers and is zeroed.
    host.RelayBoard().Faults().Set({sim::FaultKind::Silent});
    form->StopBySignal(SIGTERM);
    form->StopBySignal(SIGINT);  // the close ran at once: this one finds it over
    EXPECT_FALSE(form->isVisible());
    // Exactly one error is expected: the second signal adds no box.
    EXPECT_EQ(dialogs.Errors, std::vector<std::string>{"The mixer could not be confirmed safe: valves closed (relay "
                                                       "board does not answer). Close the gas supplies by hand."});
    EXPECT_EQ(host.Mfc(1).Setpoint(), 0.0f) << "the line that answers is safe";
    EXPECT_EQ(host.Mfc(2).Setpoint(), 0.0f);
}

TEST_F(StopSignalOnEquipmentTest, APortClickWhileTheMixerRunsChangesTheListsOnly)
{
    ClickItem(form->ListBoxPortSolenoid, host.RelayBoardPath());
    ClickItem(form->ListBoxPortMFC, host.MfcLinePath());
    // Bypass starts a run and one tick is run by hand, so the mixer is busy when the relay list is
    // clicked to the MFC line's path.
    form->ButtonBypass->click();
    RunMixerTick(Mixer());
    ClickItem(form->ListBoxPortSolenoid, host.MfcLinePath());
    EXPECT_EQ(Lines(form->MemoSetupFeedback->toPlainText()).back(), "Stop the mixer before changing ports");
    EXPECT_EQ(Mixer().Snapshot().RelayPort, host.RelayBoardPath()) << "the run goes on on its own ports";
    EXPECT_TRUE(form->CheckBoxSolenoidOK->isChecked());
    form->close();
    SettleRelayBoardOf(host);
    EXPECT_EQ(ValveMasksOf(host).back(), 0) << "and the close reaches them";
}

// A run that ended without closing its mixer is noticed at the next start;
// the operator's answer decides what happens to its equipment and its record.
TEST_F(StopSignalOnEquipmentTest, AnUncleanEndIsOfferedAndMadeSafeOnYes)
{
    const std::filesystem::path folder(journalFolder);
    struct Case {
        const char* name;
        std::optional<bool> answer;
        bool madeSafe;
        bool recordStays;
    };
    // Each case stages an unclean end. The program is ended, mask 24 and MFC 1 at 0.5 are sent
    // straight to the simulator, and a record naming both ports is written. The new form must ask
    // once. Yes makes the equipment safe and drops the record, no drops only the record, and no
    // answer leaves both.
    for (const Case& c : {Case{"yes", true, true, false}, Case{"no", false, false, false},
                          Case{"unanswered", std::nullopt, false, true}}) {
        EndProgram();
        RelayLine relay;
        relay.SetPort(host.RelayBoardPath());
        // An empty Status is the success the staging needs; otherwise the case would test nothing.
        ASSERT_EQ(relay.SendValves(24).Status, "");
        ASSERT_EQ(WriteSetpoint(host.MfcLinePath(), 1, 0.5).Status, "");
        {
            // The record lives in its own scope, so it is destroyed before MakeForm starts the
            // form.
            TEquipmentRecord record(journalFolder, "equipment 2026-12-11 09_30_00 1.txt", "2026-12-11 09:30");
            ASSERT_TRUE(record.Write(host.RelayBoardPath(), host.MfcLinePath()));
        }
        dialogs.Clear();
        // One queued answer is taken by the single question. A nullopt answer plays the case of a
        // box closed with no answer.
        dialogs.Answers = {c.answer};
        MakeForm();
        ASSERT_EQ(dialogs.Questions.size(), 1u) << c.name;
        EXPECT_EQ(dialogs.Questions[0].Text, "The run of 2026-12-11 09:30 ended without closing the mixer. Its valves "
                                             "and flows may still be on. Close the valves and set both flows to 0 on " +
                                                 host.RelayBoardPath() + " and " + host.MfcLinePath() + " now?");
        SettleRelayBoardOf(host);
        EXPECT_EQ(ValveMasksOf(host).back(), c.madeSafe ? 0 : 24) << c.name;
        EXPECT_EQ(host.Mfc(1).Setpoint(), c.madeSafe ? 0.0f : 0.5f) << c.name;
        EXPECT_EQ(UnclosedEquipment(journalFolder).size(), c.recordStays ? 1u : 0u) << c.name;
        // The unanswered case leaves the record behind, so it is removed here and the next case
        // starts with only its own record.
        std::filesystem::remove(folder / "equipment 2026-12-11 09_30_00 1.txt");
    }
}

// A signal while a question is open closes it as unanswered: it never
// counts as the operator's No.
TEST(QtOperatorDialogsTest, ABoxClosedByTheProgramIsUnanswered)
{
    QtOperatorDialogs dialogs;
    // Question blocks while its box is open, so this zero-delay timer can only fire from inside
    // it. Closing the box there must yield Unanswered rather than No.
    QTimer::singleShot(0, [&dialogs] { dialogs.CloseOpenBox(); });
    EXPECT_EQ(dialogs.Question("The run of 2026-12-11 09:30 ended without saving its table (3 rows). Save it now?",
                               "Unsaved run"),
              OperatorDialogs::Answer::Unanswered);
    dialogs.CloseOpenBox();  // none open: nothing happens
}

}  // namespace
}  // namespace gasmixer::test
