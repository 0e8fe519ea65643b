#include "mixer/Mixer.h"

#include "common/DateTime.h"
#include "common/ScopedFlag.h"
#include "mixer/ProgramRunner.h"
#include "mixer/MixturePlanInput.h"
#include "mixer/SafeState.h"
#include "instruments/SerialPort.h"

namespace gasmixer {

TMixer::TMixer(MixerServices services, MixerView& view)
    : services_(std::move(services)), view_(view), runner_(std::make_unique<ProgramRunner>(*this))
{
    ArmAutomaticStop(24.0);
    CompoundH2O = FindCompound("H2O");
    ColumnInfo = DefaultColumnInfo();
    for (const RColInfo& column : ColumnInfo) {
        if (column.ColID < 0 || column.Caption.empty()) continue;
        RecordGrid.SetCell(column.ColID, 0, column.Caption);
    }
}

TMixer::~TMixer() { WettingThread.reset(); }

void TMixer::Post(Command command)
{
    std::function<void()> wake;
    {
        const std::lock_guard lock(commandsMutex_);
        commands_.push_back(std::move(command));
        wake = wake_;
    }
    if (wake) wake();
}

void TMixer::PostUrgent(Command command)
{
    urgent_ = true;
    Post(std::move(command));
}

void TMixer::LinePause(std::uint32_t ms)
{
    if (!UrgentWaits()) services_.linePause(ms);
}

void TMixer::SetWake(std::function<void()> wake)
{
    const std::lock_guard lock(commandsMutex_);
    wake_ = std::move(wake);
}

void TMixer::RunPending()
{
    // A command that waits (a worker stop) must not run the ones behind it
    // inside itself: they keep their order.
    if (runningCommands_) return;
    const ScopedFlag running(runningCommands_);
    for (;;) {
        Command command;
        {
            const std::lock_guard lock(commandsMutex_);
            if (commands_.empty()) {
                urgent_ = false;
                break;
            }
            command = std::move(commands_.front());
            commands_.pop_front();
        }
        // A failed command ends only itself.
        try {
            command(*this);
        } catch (const std::exception& e) {
            view_.Tell(told::Error{e.what()});
        }
        TellState();
    }
}

void TMixer::TellState() { view_.Tell(told::StateChanged{Snapshot()}); }

MixerSnapshot TMixer::Snapshot() const
{
    MixerSnapshot s;
    static_cast<TRunState&>(s) = *this;
    s.UncappedWater = RelayBoard.Port() == FakePortName;
    for (const auto& [key, alarm] : alarms_) s.Alarms.push_back(alarm);
    for (const auto& [gas, alarm] : deliveryAlarms_) s.Alarms.push_back(alarm);
    s.RecordRows = RecordGrid.RowCount();
    s.RelayPort = RelayBoard.Port();
    return s;
}

namespace {

void HoldWhileValidated(std::unique_ptr<TLineHold>& hold, bool validated, const std::string& port)
{
    if (!validated || !DevicePort(port)) hold.reset();
    else if (!hold || hold->Path() != SerialDevicePath(port)) hold = std::make_unique<TLineHold>(SerialDevicePath(port));
}

}  // namespace

void TMixer::KeepValidatedLinesOpen()
{
    HoldWhileValidated(relayHold_, RelayBoardOK, RelayBoard.Port());
    HoldWhileValidated(mfcHold_, MFCOK, MfcPort);
}

bool TMixer::BothPortsFake() const { return RelayBoard.Port() == FakePortName && MfcPort == FakePortName; }

CloseOutcome TMixer::Close()
{
    if (closed_) return *closed_;
    // No program step may press anything once the close has begun.
    runner_->Stop("the mixer was closed.");
    StopThread();
    // The window's caption tells of the close meanwhile.
    if (Mode != TMixerState::Unknown && Mode != TMixerState::Standby)
        SetMode(TMixerState::Standby, nullptr, TransitionCause::Close);
    const CloseOutcome outcome = CloseValvesAndSetpoints();
    relayHold_.reset();
    mfcHold_.reset();
    // Only a close confirmed safe leaves no record for the next start to find.
    if (outcome.Safe() && equipmentRecord_) equipmentRecord_->Remove();
    FinishSaves();
    closed_ = outcome;
    view_.Tell(told::Closed{outcome});
    return outcome;
}

CloseOutcome TMixer::CloseValvesAndSetpoints()
{
    const std::vector<ConfirmedCommand> commands =
        SafeStateCommands(RelayBoardOK ? &RelayBoard : nullptr, MFCOK ? MfcPort : std::string());
    CloseOutcome outcome;
    outcome.Unconfirmed = SendUntilConfirmed(commands, {services_.monotonic, services_.sleep},
                                             [this](const std::vector<std::string>& pending) { TellPending(pending); });
    if (RelayBoardOK) {
        ValveState = {};
        view_.Tell(told::ValvesDrawn{{}});
    }
    return outcome;
}

// Every mode button first stops a running wetting worker, so that a worker
// never outlives the Dilution that started it. The hardware follows at the
// next tick.
void TMixer::EnterMode(TMixerState mode, const char* status, TransitionCause cause)
{
    StopThread();
    SetpointBSent = false;
    MethodStarted = false;
    SetMode(mode, status, cause);
}

void TMixer::SetMode(TMixerState mode, const char* status, TransitionCause cause)
{
    Mode = mode;
    if (status) view_.Tell(told::StatusText{status});
    runner_->Transitioned(cause);
    view_.Tell(told::Transition{mode, cause});
}

// The valves close at once, not at the next tick.
void TMixer::ButtonStopClick(TransitionCause cause)
{
    EnterMode(TMixerState::Standby, "Standby", cause);
    HoldStandby();
}

void TMixer::ButtonFlushClick(TransitionCause cause)
{
    EnterMode(TMixerState::Flushing, "Flushing", cause);
    flushPhase_ = FlushPhase::Start;
}

void TMixer::ButtonBypassClick(TransitionCause cause) { EnterMode(TMixerState::Bypass, "Bypass", cause); }

// From now, not added to the old deadline.
void TMixer::ButtonAddToCounterClick() { ArmAutomaticStop(CounterHours); }

// The stop fires on the monotonic clock, which a time sync never moves; the
// wall clock's deadline is what the caption shows.
void TMixer::ArmAutomaticStop(double hours)
{
    StopDeadline = services_.clock.Now() + hours / 24;
    stopDeadlineMonotonic_ = services_.monotonic.Elapsed() + hours / 24;
}

void TMixer::SetGasBLimit(double value, double minimum, double maximum)
{
    GasBLimit = value;
    GasBLimitMin = minimum;
    GasBLimitMax = maximum;
    FlowInfoB.Max = static_cast<float>(value);
}

void TMixer::PreviewShown(std::string planText)
{
    MarkGridReset();
    AdoptPlanText(std::move(planText));
}

PlanInput TMixer::PlanInputFor(const MixtureRequest& request) const
{
    return MixturePlanInput(Snapshot(), request.GasAPpm, request.H2OPpm, request.GasBLimit);
}

// "Apply Mixture": the plan for the request becomes the running plan,
// whatever method it is, and the totalizers start counting it.
void TMixer::ButtonDilutionClick(const MixtureRequest& request, TransitionCause cause)
{
    // A gas its controller did not take would be metered on another's
    // calibration: nothing runs until both are chosen.
    if (GasA.empty() || GasB.empty()) {
        view_.Tell(told::DevFeedback{"Apply Mixture refused: no gases are selected"});
        return;
    }
    StopThread();
    const Adoption adoption = Calculate(request);
    SetpointBSent = false;
    MethodStarted = false;
    SetMode(TMixerState::Dilution, "Dilution", cause);
    ArmAutomaticStop(CounterHours);
    ResetRetrieveTotalizers();
    WetTimeOccurred = 0;
    unknownMethodReported_ = false;
    // The view plans again with the state this command left.
    TellState();
    view_.Tell(told::PlanAdopted{adoption.Report, adoption.GasAPpm, adoption.H2OPpm, adoption.Defined});
}

TMixer::Adoption TMixer::Calculate(const MixtureRequest& request)
{
    if (request.GasBLimit) SetGasBLimit(*request.GasBLimit, GasBLimitMin, GasBLimitMax);
    PulseCount = 0;
    PulseExtraA = 1.0;
    PulseExtraB = 1.0;
    SetpointASent = false;
    SetpointBSent = false;
    MarkGridReset();
    if (GasA.empty() || GasB.empty()) {
        AdoptPlanText({});
        return {{}, request.GasAPpm, request.H2OPpm, false};
    }
    const PlanInput input = PlanInputFor(request);
    const PlanResult plan = PlanMixture(input);
    std::string planText;
    for (const std::string& line : plan.Report) planText += line + '\n';
    AdoptPlanText(std::move(planText));
    // Without a plan the running one stays in force.
    if (plan.Defined) {
        MixingMethod = plan.MixingMethod();
        RequiredFlowA = plan.RequiredFlowA;
        RequiredFlowB = plan.RequiredFlowB;
        WettingFraction = plan.WettingFraction;
        planGases_ = RecordGases{GasB, CompoundA.Name, CompoundB.Name};
    }
    return {plan.Report, input.GasAPpm, input.H2OPpm, plan.Defined};
}

}  // namespace gasmixer
