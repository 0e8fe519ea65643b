#pragma once

#include "common/DateTime.h"
#include "common/ManualClock.h"
#include "mixer/Mixer.h"
#include "sim/InProcessInstruments.h"
#include "tests/mixer/LockstepTiming.h"

#include <cstdint>
#include <functional>

namespace gasmixer::bench {

// A day in minutes: the simulated instruments answering inside this process
// on a clock the bench steps, and the wetting worker sleeping on that clock,
// so that tick, worker and instruments share one time.
class SteppedInstruments {
public:
    explicit SteppedInstruments(TDateTime start);
    SteppedInstruments(const SteppedInstruments&) = delete;
    SteppedInstruments& operator=(const SteppedInstruments&) = delete;
    // A worker still asleep on the clock is let go.
    ~SteppedInstruments();

    ManualClock& Clock() { return clock_; }
    test::LockstepTiming& WorkerTiming() { return workerTiming_; }
    sim::InProcessInstruments& Instruments() { return instruments_; }
    // The long waits of the tick, on the stepped clock.
    std::function<void(std::uint32_t ms)> Sleep();

    // The mixer whose wetting worker each step waits for.
    void Follow(TMixer& mixer) { mixer_ = &mixer; }
    // Moves the clock; returns once a running worker sleeps again.
    void Step(double seconds);
    // From now on the worker steps the clock itself, in real time, so that a
    // stop can wait for the end of its cycle.
    void ReleaseWorker();
    bool WorkerReleased() const { return released_; }

    double Seconds() const { return clock_.Elapsed() / OneSecond; }
    // The instruments' time now.
    sim::TimePoint SimNow() const;

private:
    bool WorkerRuns() const;

    ManualClock clock_;
    test::LockstepTiming workerTiming_{clock_};
    sim::InProcessInstruments instruments_;
    TMixer* mixer_ = nullptr;
    bool released_ = false;
};

}  // namespace gasmixer::bench
