// The wetting worker against the simulated relay board: its cycle law with
// an idealised clock, its stop, faults on the line and the window's close.
#include "Form1Fixture.h"

#include "mixer/MixerThread.h"
#include "SteppedTiming.h"

#include "instruments/SerialDevice.h"
#include "instruments/SerialPort.h"
#include "mixer/MixerTestAccess.h"
#include "sim/SimulatorHost.h"

#include <QCheckBox>
#include <QCursor>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <thread>

namespace gasmixer::test {
namespace {

using namespace std::chrono_literals;

// Masks the tests expect the board to receive for a wet and a dry phase.
constexpr std::uint8_t Wet = 19;
constexpr std::uint8_t Dry = 24;

// One trace line taken apart.
struct Trace {
    std::string flags;  // "00", "-10", "-1-1"
    double intended = 0.0;
    double previous = 0.0;
    bool drySkip = false;
    bool wetSkip = false;
};

// Returns NaN when the key is absent. std::stod reads only the leading number after the key, so
// "Intended WP:0.90  Previous WP:0.00" gives 0.90.
double NumberAfter(const std::string& line, const std::string& key)
{
    const std::size_t at = line.find(key);
    return at == std::string::npos ? NAN : std::stod(line.substr(at + key.size()));
}

Trace Parse(const std::string& line)
{
    Trace t;
    // The flags are the token after the first double space: "I:1  -1-1 Elapsed:..." gives "-1-1".
    const std::size_t flagsAt = line.find("  ") + 2;
    t.flags = line.substr(flagsAt, line.find(' ', flagsAt) - flagsAt);
    t.intended = NumberAfter(line, "Intended WP:");
    t.previous = NumberAfter(line, "Previous WP:");
    // A skip counts only when the line says exactly "True" after its key.
    t.drySkip = line.find("D-skip:True") != std::string::npos;
    t.wetSkip = line.find("W-skip:True") != std::string::npos;
    return t;
}

class WettingTest : public Form1Test {
protected:
    sim::SimulatorHost host;
    // The stepped clock stands in for real time in the worker; SetUp hands it over through
    // wettingTiming before the window is made.
    SteppedTiming timing;

    void SetUp() override
    {
        ports = {host.MfcLinePath(), host.RelayBoardPath()};
        wettingTiming = &timing;
        Form1Test::SetUp();
    }

    void TearDown() override
    {
        // Releasing first lets a worker still held at a wait go on before the base fixture tears
        // the window down.
        timing.Release();
        Form1Test::TearDown();
    }

    void ChooseSimulatedBoard() { ClickItem(form->ListBoxPortSolenoid, host.RelayBoardPath()); }

    // The worker waits for nobody: it is held at its first wait, and each
    // RunUntilHeldAt moves the hold on.
    void Start(double fraction)
    {
        // The hold is set before the worker starts, so it stops at its very first wait.
        timing.HoldAt(0.0);
        MixerTestAccess::ForceWettingFraction(Mixer(), fraction);
        MixerTestAccess::StartWettingThread(Mixer());
    }

    // Serves the worker's hand-overs until `done`; fails rather than hangs.
    template <typename Done>
    void ServeUntil(Done done)
    {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!done()) {
            // An ASSERT in this helper returns only from ServeUntil; the calling test goes on
            // after the failure is recorded.
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the worker never got there";
            QApplication::processEvents();
            std::this_thread::sleep_for(2ms);
        }
    }

    void RunUntilHeldAt(double seconds)
    {
        // Moving the hold to `seconds` and serving until the worker is held there brings the
        // idealised clock to that time; e.g. 0.5 s lies inside the first wet phase of 0.3 × 3 s =
        // 0.9 s.
        timing.HoldAt(seconds);
        ServeUntil([this] { return timing.Held(); });
    }

    std::vector<std::string> TraceLines()
    {
        // The worker's pending output is taken into the memo first; only the "I:" lines are trace
        // lines.
        MixerTestAccess::TakeWorkerResults(Mixer());
        std::vector<std::string> lines;
        for (const std::string& line : Lines(form->MemoDevFeedback->toPlainText())) {
            if (line.starts_with("I:")) lines.push_back(line);
        }
        return lines;
    }

    std::vector<std::uint8_t> ValveMasks()
    {
        std::vector<std::uint8_t> masks;
        // Every command the simulated board has logged, in order.
        for (const auto& command : host.RelayBoard().ValveLog()) masks.push_back(command.mask);
        return masks;
    }

    // The patterns the trace lines of whole cycles announce.
    static std::vector<std::uint8_t> AnnouncedMasks(const std::vector<std::string>& lines)
    {
        std::vector<std::uint8_t> masks;
        for (const std::string& line : lines) {
            const Trace t = Parse(line);
            // Wet is announced unless wet is skipped, then Dry unless dry is skipped: a line with
            // W-skip:True adds only Dry.
            if (!t.wetSkip) masks.push_back(Wet);
            if (!t.drySkip) masks.push_back(Dry);
        }
        return masks;
    }
};

TEST_F(WettingTest, TheFirstLineAsksForTheFractionOfACycle)
{
    ChooseSimulatedBoard();
    Start(0.3);
    RunUntilHeldAt(0.5);
    const auto lines = TraceLines();
    ASSERT_EQ(lines.size(), 1u);
    // The first cycle intends 0.3 × 3 s = 0.90 s wet with no previous phase, and by 0.5 s only the
    // Wet pattern has been sent.
    EXPECT_EQ(lines[0],
              "I:1  00 Elapsed:0.00  Desired WT:0.00 - Occured WT:0.00 = Error in WT:0.00"
              "  Intended WP:0.90  Previous WP:0.00  D-skip:False  W-skip:False ");
    EXPECT_EQ(ValveMasks(), std::vector<std::uint8_t>{Wet});
}

// With an idealised clock every phase lasts what it was meant to, and the
// patterns sent follow the skips cycle by cycle.
TEST_F(WettingTest, TheCycleLawRunsAsAnnouncedAtEveryFraction)
{
    ChooseSimulatedBoard();
    // At 0.3 both phases are long. At 0.02 the wet phase is the minor one, 0.06 s, and at 0.97 the
    // dry phase is, 3 − 2.91 = 0.09 s, so the skips come into play.
    for (const double fraction : {0.3, 0.02, 0.97}) {
        SCOPED_TRACE(fraction);
        form->MemoDevFeedback->clear();
        // Masks sent during earlier fractions are counted here and dropped below, and the clock
        // restarts from zero.
        const std::size_t sentBefore = ValveMasks().size();
        timing.Restart();
        Start(fraction);
        RunUntilHeldAt(90.5);
        const auto lines = TraceLines();
        // 90.5 s of 3 s cycles must give at least 29 trace lines.
        ASSERT_GE(lines.size(), 29u);

        auto masks = ValveMasks();
        masks.erase(masks.begin(), masks.begin() + static_cast<std::ptrdiff_t>(sentBefore));
        // The cycle in progress may have sent its first pattern.
        const auto announced = AnnouncedMasks({lines.begin(), lines.end() - 1});
        ASSERT_GE(masks.size(), announced.size());
        EXPECT_LE(masks.size(), announced.size() + 1);
        // Cutting to the announced count drops the possible first pattern of the unfinished cycle.
        masks.resize(announced.size());
        EXPECT_EQ(masks, announced);

        const Trace first = Parse(lines[0]);
        if (fraction == 0.3) {
            for (std::size_t i = 1; i < lines.size(); ++i) {
                const Trace t = Parse(lines[i]);
                EXPECT_EQ(t.intended, 0.90) << lines[i];
                EXPECT_EQ(t.previous, 0.90) << lines[i];
                EXPECT_NE(lines[i].find("Elapsed:" + std::to_string(3 * i) + ".00 "), std::string::npos) << lines[i];
                EXPECT_FALSE(t.wetSkip || t.drySkip) << lines[i];
            }
        } else {
            const bool wetIsMinor = fraction < 0.5;
            EXPECT_TRUE(wetIsMinor ? first.wetSkip : first.drySkip);
            int switched = 0;
            for (const std::string& line : lines) {
                const Trace t = Parse(line);
                // The minor phase lasts the intended wet time when wet is minor, otherwise the 3 s
                // cycle minus it. It must be skipped exactly when it is under 0.145 s, and the
                // major phase is never skipped.
                const double minor = wetIsMinor ? t.intended : 3.0 - t.intended;
                const bool skipped = wetIsMinor ? t.wetSkip : t.drySkip;
                EXPECT_EQ(skipped, minor < 0.15 - 0.005) << line;
                EXPECT_FALSE(wetIsMinor ? t.drySkip : t.wetSkip) << line;
                if (!skipped) ++switched;
            }
            EXPECT_GE(switched, 3) << "the error brings the minor phase in every few cycles";
            EXPECT_LE(switched, static_cast<int>(lines.size()) / 2);
        }
        // The hold is released before the stop, so the worker ends before the next fraction
        // starts.
        timing.Release();
        MixerTestAccess::StopThread(Mixer());
    }
}

TEST_F(WettingTest, TheTemperatureIsReadAtTheEndOfTheFirstCycleThenOnceAMinute)
{
    ChooseSimulatedBoard();
    host.RelayBoard().SetAnalogCount(512);
    Start(0.3);
    RunUntilHeldAt(3.5);
    // A count of 512 gives the worker about 24.41 ºC, read once the first 3 s cycle has ended.
    EXPECT_NEAR(MixerTestAccess::WettingThread(Mixer())->Temperature, 24.41, 0.01)
        << "read at the end of cycle 1";
    RunUntilHeldAt(6.5);
    EXPECT_EQ(MixerTestAccess::WettingThread(Mixer())->Temperature, 20.0) << "no reading due";
    // A minute after the first reading, at 63.5 s, a reading is due again.
    RunUntilHeldAt(63.5);
    EXPECT_NEAR(MixerTestAccess::WettingThread(Mixer())->Temperature, 24.41, 0.01) << "due again after a minute";

    // A count the worker reads as below 0 ºC leaves the reading due.
    host.RelayBoard().SetAnalogCount(1023);
    // 126.5 s is a minute after that; the negative result keeps the reading due, so it is taken
    // again at 129.5 s.
    RunUntilHeldAt(126.5);
    EXPECT_LT(MixerTestAccess::WettingThread(Mixer())->Temperature, 0.0);
    RunUntilHeldAt(129.5);
    EXPECT_LT(MixerTestAccess::WettingThread(Mixer())->Temperature, 0.0) << "tried again the next cycle";
}

// Asked to stop in a wet phase, the worker ends at once: its wait is cut
// short and it moves no valve after the request, the run sets them next.
TEST_F(WettingTest, AStopDuringAWetPhaseEndsTheWorkerAtOnce)
{
    ChooseSimulatedBoard();
    // A started method is marked, so the stop has one to end; it must be cleared afterwards.
    MixerTestAccess::MarkMethodStarted(Mixer());
    Start(0.3);
    RunUntilHeldAt(0.5);

    std::vector<QString> captions;
    bool controlsLocked = true;
    // The handler runs while the stop waits for the worker. It ignores the restored "Mix" title,
    // records whether the four buttons are disabled and the busy cursor is set, and releases the
    // hold so the held worker can go on.
    QObject::connect(form.get(), &QWidget::windowTitleChanged, [&](const QString& title) {
        if (title == QStringLiteral("Mix")) return;
        controlsLocked = controlsLocked && !form->ButtonStop->isEnabled() && !form->ButtonFlush->isEnabled() &&
                         !form->ButtonBypass->isEnabled() && !form->ButtonDilution->isEnabled() &&
                         QGuiApplication::overrideCursor() != nullptr;
        captions.push_back(title);
        timing.Release();
    });
    MixerTestAccess::StopThread(Mixer());

    ASSERT_FALSE(captions.empty());
    EXPECT_EQ(captions[0], QStringLiteral("Waiting valve operations to finish"));
    EXPECT_TRUE(controlsLocked);

    const auto lines = TraceLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Parse(lines[0]).flags, "00");
    // The worker ends with one more line for cycle 1, flagged "-1-1".
    EXPECT_TRUE(lines[1].starts_with("I:1  -1-1 ")) << lines[1];
    EXPECT_EQ(ValveMasks(), (std::vector<std::uint8_t>{Wet})) << "no dry phase after the stop";
    // The wet phase the stop cut short counts: 0.5 s of it had passed.
    EXPECT_NEAR(Mixer().Snapshot().WetTimeOccurred, 0.5, 0.05);

    EXPECT_EQ(MixerTestAccess::WettingThread(Mixer()), nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Mix"));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(Mixer().Snapshot().MethodStarted);
    // After the stop the four buttons are enabled again.
    for (QPushButton* b : {form->ButtonStop, form->ButtonFlush, form->ButtonBypass, form->ButtonDilution}) {
        EXPECT_TRUE(b->isEnabled());
    }
}

// With no worker, the stop leaves the caption, the started method and the Stop button as they
// were.
TEST_F(WettingTest, StopWithoutAWorkerChangesNothing)
{
    MixerTestAccess::MarkMethodStarted(Mixer());
    const QString caption = form->windowTitle();
    MixerTestAccess::StopThread(Mixer());
    EXPECT_EQ(form->windowTitle(), caption);
    EXPECT_TRUE(Mixer().Snapshot().MethodStarted);
    EXPECT_TRUE(form->ButtonStop->isEnabled());
}

// Every exchange fails at once: the timing and the trace go on, and the
// temperature is tried again at the end of every cycle.
TEST_F(WettingTest, OnTheFakePortTheCyclesGoOnWithoutTheBoard)
{
    ChooseFakePorts();
    Start(0.3);
    for (int cycle = 1; cycle <= 4; ++cycle) {
        // Each cycle ends at 3 s × cycle, and the temperature is still 0.0 after every end.
        RunUntilHeldAt(3.0 * cycle + 0.5);
        EXPECT_EQ(MixerTestAccess::WettingThread(Mixer())->Temperature, 0.0) << cycle;
    }
    RunUntilHeldAt(15.5);
    const auto lines = TraceLines();
    // Cycles begin at 0, 3, 6, 9, 12 and 15 s, so 15.5 s gives six lines, each after the first
    // with the 0.90 s wet phase as its previous one.
    ASSERT_EQ(lines.size(), 6u);
    for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(Parse(lines[i]).previous, 0.90) << lines[i];
    timing.Release();
    MixerTestAccess::StopThread(Mixer());
    EXPECT_EQ(MixerTestAccess::WettingThread(Mixer()), nullptr);
}

TEST_F(WettingTest, AFailingBoardNeitherStallsTheCyclesNorTheStop)
{
    ChooseSimulatedBoard();
    struct Case {
        const char* name;
        std::function<void()> fail;
    };
    // The validated line is the mixer's alone: nothing else can take it from the worker.
    EXPECT_LT(TSerialDevice::OpenExclusive(host.RelayBoardPath()).Fd(), 0);
    // Either fault is set once the first Wet pattern has gone out.
    const Case cases[] = {
        {"silent", [&] { host.RelayBoard().Faults().Set({sim::FaultKind::Silent}); }},
        {"vanished", [&] { host.RelayBoard().Faults().Set({sim::FaultKind::Vanish}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form->MemoDevFeedback->clear();
        timing.Restart();
        Start(0.3);
        RunUntilHeldAt(0.5);
        const std::size_t sent = ValveMasks().size();
        c.fail();
        RunUntilHeldAt(12.5);
        // From 0.5 s to 12.5 s the cycles at 0, 3, 6, 9 and 12 s are still traced: five lines.
        EXPECT_EQ(TraceLines().size(), 5u);
        EXPECT_LE(ValveMasks().size(), sent + 1) << "at most the exchange that made it vanish";
        EXPECT_EQ(MixerTestAccess::WettingThread(Mixer())->Temperature, 0.0) << "the reading stays due";
        timing.Release();
        MixerTestAccess::StopThread(Mixer());
        EXPECT_EQ(MixerTestAccess::WettingThread(Mixer()), nullptr);
        host.RelayBoard().Faults().Set({});
    }
}

TEST_F(WettingTest, ClosingTheWindowStopsTheWorkerBeforeTheShutDown)
{
    ChooseSimulatedBoard();
    ClickItem(form->ListBoxPortMFC, host.MfcLinePath());
    // A setpoint on controller 2 gives the shut-down something to zero.
    MixerTestAccess::SetMFCFlow(Mixer(), 2, 0.5);
    Start(0.3);
    // By 4.0 s the worker has been through a whole cycle and into the next.
    RunUntilHeldAt(4.0);
    timing.Release();
    form->close();
    EXPECT_EQ(MixerTestAccess::WettingThread(Mixer()), nullptr);
    EXPECT_FALSE(form->isVisible());
    const auto masks = ValveMasks();
    ASSERT_GE(masks.size(), 4u);
    // The last command is the all-closed mask 0, and the one before it is still a worker pattern.
    EXPECT_EQ(masks.back(), 0);
    EXPECT_TRUE(masks[masks.size() - 2] == Wet || masks[masks.size() - 2] == Dry)
        << "the worker's last pattern came before the shut-down";
    EXPECT_EQ(host.Mfc(2).Setpoint(), 0.0f);
}

TEST_F(WettingTest, ClosingWhileAStopIsAwaitedShutsDownOnceTheStopIsOver)
{
    ChooseSimulatedBoard();
    ClickItem(form->ListBoxPortMFC, host.MfcLinePath());
    MixerTestAccess::SetMFCFlow(Mixer(), 1, 0.05);
    MixerTestAccess::SetMFCFlow(Mixer(), 2, 0.5);
    Start(0.3);
    RunUntilHeldAt(0.5);

    // The close comes while the Stop button's command waits for the worker.
    std::size_t sentWhenClosed = 0;
    // The first title change comes while the Stop waits. The handler closes the window there,
    // counts the masks sent so far and releases the hold. The guard keeps later title changes from
    // closing again.
    QObject::connect(form.get(), &QWidget::windowTitleChanged, [&] {
        if (sentWhenClosed > 0) return;
        form->close();
        sentWhenClosed = ValveMasks().size();
        timing.Release();
    });
    form->ButtonStopClick();

    EXPECT_EQ(sentWhenClosed, 1u) << "nothing is shut while the worker still switches";
    // The Stop's own Standby, then the close's.
    EXPECT_EQ(ValveMasks(), (std::vector<std::uint8_t>{Wet, 0, 0}));
    EXPECT_EQ(host.Mfc(1).Setpoint(), 0.0f);
    EXPECT_EQ(host.Mfc(2).Setpoint(), 0.0f);
    EXPECT_FALSE(form->isVisible());
    // A tick after the close must send no further command.
    RunMixerTick(Mixer());
    EXPECT_EQ(ValveMasks().size(), 3u) << "a closed mixer ticks no more";
}

TEST_F(WettingTest, DestroyingTheWindowStopsTheWorkerThenClosesTheValves)
{
    ChooseSimulatedBoard();
    Start(0.3);
    RunUntilHeldAt(0.5);
    timing.Release();
    // EndProgram destroys the window while the released worker is running.
    EndProgram();
    const auto masks = ValveMasks();
    ASSERT_GE(masks.size(), 2u);
    EXPECT_TRUE(masks[masks.size() - 2] == Wet || masks[masks.size() - 2] == Dry) << "the worker's last pattern";
    EXPECT_EQ(masks.back(), 0) << "then the valves closed";
}

// Real time against the simulator: the valves follow the monotonic clock.
class WettingRealTimeTest : public Form1Test {
protected:
    sim::SimulatorHost host;

    void SetUp() override
    {
        // Only the relay board is offered, and no stepped clock is installed, so the worker runs
        // on real time.
        ports = {host.RelayBoardPath()};
        Form1Test::SetUp();
    }
};

TEST_F(WettingRealTimeTest, WetPhasesLastTheirShareOfTheCycle)
{
    ClickItem(form->ListBoxPortSolenoid, host.RelayBoardPath());
    MixerTestAccess::ForceWettingFraction(Mixer(), 0.3);
    MixerTestAccess::StartWettingThread(Mixer());
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    // Waits for four valve commands, or gives up after 60 s.
    while (host.RelayBoard().ValveLog().size() < 4 && std::chrono::steady_clock::now() < deadline) {
        QApplication::processEvents();
        std::this_thread::sleep_for(10ms);
    }
    MixerTestAccess::StopThread(Mixer());
    const auto log = host.RelayBoard().ValveLog();
    ASSERT_GE(log.size(), 4u);
    // Stopping at the last command gives each wet phase a next command to time it against. A wet
    // phase meant to last 0.9 s must last more than 0.85 s.
    for (std::size_t i = 0; i + 1 < log.size(); ++i) {
        EXPECT_EQ(log[i].mask, i % 2 == 0 ? Wet : Dry);
        if (log[i].mask == Wet) {
            const double wetS = std::chrono::duration<double>(log[i + 1].received - log[i].received).count();
            EXPECT_GT(wetS, 0.85) << "wet phase " << i / 2;
        }
    }
    EXPECT_GT(Mixer().Snapshot().WetTimeOccurred, 0.85);
}

}  // namespace
}  // namespace gasmixer::test
