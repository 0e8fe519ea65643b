#include "mixer/ThreadWetting.h"

#include "humidity/ThermistorCount.h"
#include "humidity/WettingTrace.h"
#include "instruments/RelayBoard.h"
#include "mixer/RelayLine.h"

#include <algorithm>
#include <optional>

namespace gasmixer {
namespace {

constexpr std::uint8_t WetPattern = 19;  // V1, V2, V5: gas B through the bubbler
constexpr std::uint8_t DryPattern = 24;  // V4, V5
constexpr std::uint32_t PhaseCheckMs = 25;
constexpr double NoReadingTemperature = 20.0;  // ºC

}  // namespace

double TWettingResults::WetTimeAt(double now) const
{
    if (!UncountedWetStart) return WetTimeOccurred;
    const double end = UncountedWetEnd.value_or(now);
    return WetTimeOccurred + std::max(0.0, end - *UncountedWetStart) * SecondsPerDay;
}

TThreadWetting::TThreadWetting(WorkerTiming& timing, RelayLine& relayBoard)
    : StartTime(timing.Elapsed()), timing_(timing), relayBoard_(relayBoard)
{
}

TThreadWetting::~TThreadWetting()
{
    RequestStop();
    if (thread_.joinable()) thread_.join();
}

void TThreadWetting::Start()
{
    thread_ = std::thread([this] { Execute(); });
}

void TThreadWetting::RequestStop()
{
    const std::lock_guard lock(mutex_);
    stopRequest_ = true;
}

bool TThreadWetting::WaitStopped(std::chrono::milliseconds wait)
{
    std::unique_lock lock(mutex_);
    return stopped_.wait_for(lock, wait, [this] { return results_.Stopped; });
}

TWettingResults TThreadWetting::TakeResults()
{
    const std::lock_guard lock(mutex_);
    TWettingResults taken = results_;
    results_.Trace.clear();
    return taken;
}

double TThreadWetting::WetTimeAt(double now) const
{
    const std::lock_guard lock(mutex_);
    return results_.WetTimeAt(now);
}

void TThreadWetting::Execute()
{
    Stop = false;
    Counter = 0;
    OccuredWETTotalTimeS = 0.0;
    double wetStart = timing_.Elapsed();
    double wetEnd = wetStart;
    // None yet: the first reading ends the first cycle.
    std::optional<double> lastReading;
    WETSkip = false;
    DRYSkip = false;
    while (!Stop) {
        ++Counter;
        const double cycleStart = timing_.Elapsed();
        // A skipped dry phase left the wet pattern on: the bubbler stayed
        // in line until now, and stays so through the hand-over.
        const bool wetStillOn = DRYSkip;
        if (wetStillOn) wetEnd = cycleStart;
        TakeCycle(NextWettingCycle(
            {StartTime, wetStart, wetEnd, OccuredWETTotalTimeS, LoopTimeS, DesiredWETFractionOfTime},
            cycleStart));
        UpdateResults();

        if (Stop) {
            // The hand-over counted every phase so far: none is left to show.
            wetStart = wetEnd = timing_.Elapsed();
            break;
        }
        wetStart = wetStillOn ? cycleStart : timing_.Elapsed();
        if (!WETSkip) {
            relayBoard_.SendValves(WetPattern);
            // Gas goes through the bubbler from the board's reply on, not
            // from when the command waited for the line.
            if (!wetStillOn) wetStart = timing_.Elapsed();
            ShowWetPhase(wetStart, std::nullopt);
            HoldPhase(wetStart, WETPulseIntendedS);
        }
        wetEnd = timing_.Elapsed();
        // A skipped dry phase keeps the bubbler in line: its phase runs on.
        ShowWetPhase(wetStart, DRYSkip ? std::nullopt : std::optional(wetEnd));
        // Asked to stop: no valve moves any more, the run sets them for its
        // next mode.
        if (StopAsked()) break;
        if (!DRYSkip) {
            relayBoard_.SendValves(DryPattern);
            HoldPhase(wetEnd, DRYPulseIntendedS);
        }
        if (StopAsked()) break;

        if (!lastReading || timing_.Elapsed() > *lastReading + TemperatureTimer) {
            Temperature = GetTemp();
            // A failed reading stays due for the next cycle.
            if (Temperature > 0.0) lastReading = timing_.Elapsed();
        } else {
            Temperature = NoReadingTemperature;
        }
    }
    // The last wet phase has no cycle after it to count it: it stays shown.
    ShowWetPhase(wetStart, DRYSkip ? timing_.Elapsed() : wetEnd);
    HasStopped = true;
    UpdateResults();
}

void TThreadWetting::HoldPhase(double start, double lengthS)
{
    while ((timing_.Elapsed() - start) * SecondsPerDay < lengthS && !StopAsked()) timing_.Sleep(PhaseCheckMs);
}

bool TThreadWetting::StopAsked() const
{
    const std::lock_guard lock(mutex_);
    return stopRequest_;
}

double TThreadWetting::GetTemp() { return WettingTemperatureOfCount(AnalogCount(relayBoard_.ReadAnalog())); }

void TThreadWetting::TakeCycle(const TWettingCycle& c)
{
    TotalElapsedTimeS = c.TotalElapsedTimeS;
    DesiredWETTotalTimeS = c.DesiredWETTotalTimeS;
    WETPulseOccurredS = c.WETPulseOccurredS;
    OccuredWETTotalTimeS = c.OccuredWETTotalTimeS;
    ErrorWETTotalTimeS = c.ErrorWETTotalTimeS;
    WETPulseIntendedS = c.WETPulseIntendedS;
    DRYPulseIntendedS = c.DRYPulseIntendedS;
    WETSkip = c.WETSkip;
    DRYSkip = c.DRYSkip;
}

TWettingCycle TThreadWetting::CycleFields() const
{
    return {TotalElapsedTimeS, DesiredWETTotalTimeS, WETPulseOccurredS, OccuredWETTotalTimeS,
            ErrorWETTotalTimeS, WETPulseIntendedS, DRYPulseIntendedS, WETSkip, DRYSkip};
}

void TThreadWetting::ShowWetPhase(double start, std::optional<double> end)
{
    const std::lock_guard lock(mutex_);
    results_.UncountedWetStart = start;
    results_.UncountedWetEnd = end;
}

void TThreadWetting::UpdateResults()
{
    const std::lock_guard lock(mutex_);
    Stop = stopRequest_;
    results_.WetTimeOccurred = OccuredWETTotalTimeS;
    if (!HasStopped) {
        results_.UncountedWetStart.reset();
        results_.UncountedWetEnd.reset();
    }
    results_.Trace.push_back(WettingTraceLine(Counter, Stop, HasStopped, CycleFields()));
    // Last: the stop is acknowledged with everything it hands over.
    results_.Stopped = HasStopped;
    if (HasStopped) stopped_.notify_all();
}

}  // namespace gasmixer
