#include "mixer/Mixer.h"

#include "common/DateTime.h"
#include "common/ScopedFlag.h"
#include "regulation/MethodActions.h"
#include "regulation/TickCadence.h"
#include "regulation/WettingDrawing.h"

#include <limits>

namespace gasmixer {

namespace {

constexpr std::uint32_t FlushBypassMs = 2000;
constexpr std::uint32_t FlushBubblerMs = 5000;
constexpr std::uint32_t FlushDryMs = 2000;

// Days since `last`; endless when there was none.
double Since(const std::optional<double>& last, double now)
{
    return last ? now - *last : std::numeric_limits<double>::infinity();
}

}  // namespace

// The control loop: everything the mixer does during a run starts here.
void TMixer::Timer1Timer()
{
    // A closed mixer has shut down and ticks no more.
    if (ticking_ || closed_) return;
    const ScopedFlag running(ticking_);
    struct Told {
        TMixer& mixer;
        double began;
        ~Told()
        {
            ++mixer.TickCount;
            mixer.LastTickSeconds = (mixer.services_.monotonic.Elapsed() - began) * SecondsPerDay;
            mixer.TellState();
            mixer.view_.Tell(told::Ticked{});
        }
    } told{*this, services_.monotonic.Elapsed()};
    try {
        TakeWorkerResults();
        saver_.Collect();
        WatchLines();
        RetryUnconfirmed();
        if (services_.monotonic.Elapsed() > stopDeadlineMonotonic_) {
            ButtonStopClick(TransitionCause::AutomaticStop);
            ArmAutomaticStop(CounterHours);
        }

        const double now = services_.monotonic.Elapsed();
        const bool cadenceMode = Mode == TMixerState::Dilution || Mode == TMixerState::Bypass;
        if (StoreDue(PreviousMode != Mode, cadenceMode, now - TotalizerB.StartTime, Since(LastStoreTime, now),
                     StoreIntervalMinutes)) {
            StoreData();
        }
        if (AutosaveDue(Mode == TMixerState::Dilution, Since(LastAutosaveTime, services_.monotonic.Elapsed())))
            Autosave();
        PreviousMode = Mode;
        if (Mode != TMixerState::Dilution) EndDeliveryWatch();

        switch (Mode) {
        case TMixerState::Unknown:
            break;
        case TMixerState::Standby:
            HoldStandby();
            break;
        case TMixerState::Flushing:
            FlushStep();
            break;
        case TMixerState::Dilution:
            DilutionStep();
            break;
        case TMixerState::Bypass:
            BypassStep();
            break;
        }
    } catch (const std::exception& e) {
        // An error ends this tick only; the next starts afresh.
        view_.Tell(told::Error{e.what()});
    }
}

void TMixer::HoldStandby()
{
    StopThread();
    SetValvePositions(0, 0, 0, 0, 0, 0);
    SetMFCFlow(1, 0.0);
    SetMFCFlow(2, 0.0);
}

void TMixer::EnterFlushPhase(const char* status, std::array<int, 6> valves, std::uint32_t lengthMs)
{
    view_.Tell(told::StatusText{status});
    SetValvePositions(valves[0], valves[1], valves[2], valves[3], valves[4], valves[5]);
    flushPhaseEnd_ = services_.monotonic.Elapsed() + lengthMs / 1000.0 / SecondsPerDay;
}

// About nine seconds of gas B through the bypass, the bubbler and the
// chambers, then Standby. Each phase ends at a deadline a later tick finds
// passed, so a Stop, a close or another mode acts at the next tick and no
// valve of the flush opens after it.
void TMixer::FlushStep()
{
    if (flushPhase_ != FlushPhase::Start && services_.monotonic.Elapsed() < flushPhaseEnd_) return;
    switch (flushPhase_) {
    case FlushPhase::Start:
        SetMFCFlow(2, MaxFlowB);
        EnterFlushPhase("Flush bypass line with gas B (2 sec)", {0, 0, 1, 0, 0, 0}, FlushBypassMs);
        flushPhase_ = FlushPhase::Bypass;
        break;
    case FlushPhase::Bypass:
        EnterFlushPhase("Flush bubbler and chambers (5 sec)", {1, 1, 0, 0, 0, 1}, FlushBubblerMs);
        flushPhase_ = FlushPhase::Bubbler;
        break;
    case FlushPhase::Bubbler:
        EnterFlushPhase("Flush chambers with dry (2 sec)", {0, 0, 0, 1, 0, 1}, FlushDryMs);
        flushPhase_ = FlushPhase::Dry;
        break;
    case FlushPhase::Dry:
        SetMFCFlow(2, 0.0);
        SetMode(TMixerState::Standby, "Standby", TransitionCause::FlushEnded);
        SetValvePositions(0, 0, 0, 0, 0, 0);
        break;
    }
}

void TMixer::BypassStep()
{
    ReadTotalizers();
    if (UrgentWaits()) return;
    SetValvePositions(0, 0, 1, 0, 0, 0);
    SetMFCFlow(1, 0.0);
    SetMFCFlow(2, MaxFlowB);
}

void TMixer::DilutionStep()
{
    const std::optional<TMethodActions> method = MethodActionsFor(MixingMethod);
    if (!method) {
        // Nothing adopted that the mixer knows how to run: leave it as it is.
        if (!unknownMethodReported_) {
            view_.Tell(told::DevFeedback{"Unknown mixing method \"" + MixingMethod + "\": valves and flows left unchanged"});
            unknownMethodReported_ = true;
        }
        return;
    }
    ReadTotalizers();
    // A Stop waits: it comes before anything more this tick would start.
    if (UrgentWaits()) return;
    if (!MethodStarted && !method->Humidified) {
        SetValvePositions(0, 0, 0, 1, 1, 0);
        MethodStarted = true;
    }
    if (!MethodStarted && method->Humidified) {
        StartWettingThread();
        MethodStarted = true;
    }
    if (MethodStarted && method->Humidified) {
        // The worker switches the real valves; the picture shows a likely state.
        view_.Tell(told::ValvesDrawn{WettingDrawing(WettingFraction, services_.drawPercent())});
    }
    if (!SetpointASent && method->GasA == TFlowRegulation::Constant) {
        ConstantFlowA();
        SetpointASent = true;
    }
    if (!SetpointBSent && method->GasB == TFlowRegulation::Constant) {
        ConstantFlowB();
        SetpointBSent = true;
    }
    if (!SetpointASent && method->GasA == TFlowRegulation::Pulse) AinBPulse();
    if (!SetpointBSent && method->GasB == TFlowRegulation::Pulse) BinAPulse();
    WatchDelivery(*method);
}

}  // namespace gasmixer
