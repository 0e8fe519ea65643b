#pragma once

#include "LockstepTiming.h"

#include "common/ManualClock.h"
#include "mixer/Mixer.h"
#include "mixer/MixerTestAccess.h"
#include "sim/InProcessInstruments.h"
#include "sim/SimulatorHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace gasmixer::test {

// What the mixer tells, as a run on the test's thread sees it.
class RecordingView final : public MixerEventHandler<RecordingView> {
public:
    // whileWorkerStops: called at each caption of a wait for the wetting
    // worker, as time passes while the window shows it.
    RecordingView(const ManualClock& clock, std::function<void()> whileWorkerStops)
        : clock_(clock), whileWorkerStops_(std::move(whileWorkerStops))
    {
    }

    void On(const told::DevFeedback& news) { Lines.push_back(news.Line); }
    void On(const told::SetupFeedback& news) { SetupLines.push_back(news.Line); }
    void On(const told::StatusText& news) { Status = news.Text; }
    void On(const told::Transition& news) { Transitions.push_back(news); }
    void On(const told::MixerAlarmChanged& news) { MixerAlarms.push_back(news.Alarm); }
    void On(const told::StoppedForLostLine& news) { StoppedLines.push_back(news.Line); }
    void On(const told::StateChanged& news) { Told = news.Snapshot; }
    void On(const told::PlanAdopted&) { StateAtAdoption = Told; }
    void On(const told::Error& news) { Errors.push_back(news.Message); }
    void On(const told::WorkerStopWaiting&) { whileWorkerStops_(); }
    void On(const told::RelayBoardChecked& news) { RelayBoardOk = news.Ok; }
    void On(const told::MfcChecked& news) { MfcOk = news.Ok; }
    void On(const told::RowStored& news)
    {
        RowsAt.push_back(clock_.Elapsed());
        Rows.push_back(news.Record);
    }
    void On(const told::DeliveryAlarmChanged& news)
    {
        Alarms.push_back({news.Alarm, clock_.Elapsed()});
    }

    struct SeenAlarm {
        DeliveryAlarm Alarm;
        double At;  // monotonic days
    };
    std::vector<std::string> Lines;
    std::vector<std::string> SetupLines;
    std::string Status;
    std::vector<ModeTransition> Transitions;
    std::vector<MixerAlarm> MixerAlarms;
    std::vector<std::string> StoppedLines;
    MixerSnapshot Told;                           // the last state told
    std::optional<MixerSnapshot> StateAtAdoption;  // as told when the last plan was
    std::vector<std::string> Errors;
    std::vector<RecordRow> Rows;
    std::vector<double> RowsAt;  // monotonic days of each stored row
    std::vector<SeenAlarm> Alarms;
    bool RelayBoardOk = false;
    bool MfcOk = false;

private:
    const ManualClock& clock_;
    std::function<void()> whileWorkerStops_;
};

// A run of the core against the simulated instruments on the test's clock:
// the tick, the pulses' waits, the wetting worker and the instruments all
// see time pass only when the test steps it, so minutes take seconds and
// the wall clock can jump while the elapsed time goes on. The instruments
// answer on pseudo-terminals (sim::SimulatorHost), or at once inside the
// process (sim::InProcessInstruments) where a run is hours long.
template <typename Instruments>
class SteppedRunOn : public ::testing::Test {
protected:
    ManualClock clock{EncodeDateTime(2026, 10, 25, 1, 30)};
    LockstepTiming workerTiming{clock};
    Instruments host = InstrumentsOnTheClock();
    // The worker's sleeps end only as the test's time passes: a stop waits
    // for it in steps of the run's own poll.
    RecordingView view{clock, [this] { Step(0.25); }};
    TMixer mixer{MixerServices{.clock = clock,
                               .monotonic = clock,
                               .sleep = [this](std::uint32_t ms) { Step(ms / 1000.0); },
                               .linePause = [](std::uint32_t) {},
                               .wettingTiming = workerTiming,
                               .journalFolder = {}},
                 view};

    void TearDown() override { workerTiming.Release(); }

    Instruments InstrumentsOnTheClock()
    {
        std::function<sim::TimePoint()> onTheClock = [this] {
            const std::chrono::duration<double> elapsed(clock.Elapsed() * SecondsPerDay);
            return sim::TimePoint{} + std::chrono::duration_cast<sim::SimClock::duration>(elapsed);
        };
        if constexpr (std::is_same_v<Instruments, sim::SimulatorHost>) {
            sim::SimulatorOptions options;
            options.pacing = false;
            options.clock = std::move(onTheClock);
            return Instruments{options};
        } else {
            return Instruments{std::move(onTheClock)};
        }
    }

    bool WorkerRuns()
    {
        TThreadWetting* worker = MixerTestAccess::WettingThread(mixer);
        return worker && !worker->WaitStopped(std::chrono::milliseconds(0));
    }

    void Step(double seconds)
    {
        workerTiming.Advance(seconds * OneSecond, [this] { return WorkerRuns(); });
    }

    // Both lines validated, the gases chosen, the bubbler read.
    void Ready(const std::string& gasA, const std::string& gasB)
    {
        if constexpr (std::is_same_v<Instruments, sim::SimulatorHost>)
            mixer.ChoosePorts(host.RelayBoardPath(), host.MfcLinePath());
        else
            mixer.ChoosePorts(Instruments::RelayPort, Instruments::MfcPort);
        mixer.Validate();
        ASSERT_TRUE(view.RelayBoardOk && view.MfcOk);
        mixer.ChooseGas(1, gasA);
        mixer.ChooseGas(2, gasB);
        mixer.ReadWaterTemperature();
    }

    // Ticks every `tick` seconds for `seconds`, the clock moving in `step`s.
    void RunFor(double seconds, double tick = 1.0, double step = 1.0)
    {
        const double end = clock.Elapsed() + seconds * OneSecond;
        double nextTick = clock.Elapsed();
        while (clock.Elapsed() < end - 1e-9 * OneSecond) {
            if (clock.Elapsed() >= nextTick - 1e-9 * OneSecond) {
                mixer.Timer1Timer();
                nextTick += tick * OneSecond;
            }
            Step(step);
        }
    }

    double Seconds() const { return clock.Elapsed() / OneSecond; }
};

using SteppedRunTest = SteppedRunOn<sim::SimulatorHost>;
using InProcessRunTest = SteppedRunOn<sim::InProcessInstruments>;

}  // namespace gasmixer::test
