/*
 * Keeps one ManualClock that the instruments read through SimNow and that the wetting worker
 * sleeps on through workerTiming_. Step moves that clock in lockstep with a running worker until
 * ReleaseWorker is called; after that, Step moves the clock directly.
 */
#include "bench/SteppedInstruments.h"

#include "mixer/MixerTestAccess.h"

#include <chrono>

namespace gasmixer::bench {

// clock_ is declared before workerTiming_ and instruments_, so it is built before either of them
// uses it.
SteppedInstruments::SteppedInstruments(TDateTime start)
    : clock_(start), instruments_([this] { return SimNow(); })
{
}

sim::TimePoint SteppedInstruments::SimNow() const
{
    const std::chrono::duration<double> elapsed(clock_.Elapsed() * SecondsPerDay);
    return sim::TimePoint{} + std::chrono::duration_cast<sim::SimClock::duration>(elapsed);
}

SteppedInstruments::~SteppedInstruments() { workerTiming_.Release(); }

std::function<void(std::uint32_t ms)> SteppedInstruments::Sleep()
{
    // A tick's sleep of 1500 ms becomes Step(1.5).
    return [this](std::uint32_t ms) { Step(ms / 1000.0); };
}

bool SteppedInstruments::WorkerRuns() const
{
    // With no mixer followed, or no wetting thread, the worker counts as not running.
    TThreadWetting* worker = mixer_ ? MixerTestAccess::WettingThread(*mixer_) : nullptr;
    return worker && !worker->WaitStopped(std::chrono::milliseconds(0));
}

void SteppedInstruments::Step(double seconds)
{
    if (released_) clock_.Advance(seconds * OneSecond);
    else workerTiming_.Advance(seconds * OneSecond, [this] { return WorkerRuns(); });
}

void SteppedInstruments::ReleaseWorker()
{
    workerTiming_.Release(true);
    released_ = true;
}

}  // namespace gasmixer::bench
