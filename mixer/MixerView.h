#pragma once

#include "mixer/MixerSnapshot.h"

#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace gasmixer {

// What the mixer tells whoever shows it, one type a piece of news.
namespace told {

struct StateChanged {
    MixerSnapshot Snapshot;
};
struct Ticked {};
struct Error {
    std::string Message;
};
// LabelStatus.
struct StatusText {
    std::string Text;
};
// A mode entered, and who or what set it.
using Transition = ModeTransition;
// The window caption while the worker's stop is awaited, and its end: the
// mode buttons wait meanwhile.
struct WorkerStopWaiting {
    std::string Caption;
};
struct WorkerStopDone {};
// The six valve symbols, V1..V6, true = open.
struct ValvesDrawn {
    std::array<bool, 6> Open{};
};
struct DevFeedback {
    std::string Line;
};
struct SetupFeedback {
    std::string Line;
};

// The set-up's answers.
struct RelayBoardChecked {
    bool Ok = false;
};
struct MfcChecked {
    bool Ok = false;
};
struct GasChosen {
    int Address = 0;
    std::optional<TGasBLimitRange> Range;
};
// The controller did not take the gas's table: no gas is chosen for it.
struct GasNotChosen {
    int Address = 0;
    std::string Gas;
};
// The label is empty when the reading failed and the last one stands;
// ForEdit tells the reading a ppm change asked for.
struct WaterTemperatureRead {
    double PH2O = 0.0;
    std::string Label;
    bool ForEdit = false;
};

// An adopted plan: its report, and the fractions it was asked for.
struct PlanAdopted {
    std::vector<std::string> Report;
    int GasAPpm = 0;
    int H2OPpm = 0;
    bool Defined = false;
};
struct MixtureWritten {
    int GasAPpm = 0;
    int H2OPpm = 0;
    std::optional<double> GasBLimit;
};
// A program set the bubbler's pressure.
struct BubblerPressureWritten {
    double Hpa = 0.0;
};

// The table: a row's cells as written, a stored row, a reset mark.
struct GridRowWritten {
    int Row = 0;
    std::vector<std::string> Cells;
};
struct RowStored {
    int Row = 0;
    RecordRow Record;
};
struct ResetMarked {
    TDateTime When = 0.0;
};
struct AutosaveShown {
    std::string Text;
};
struct DeliveryAlarmChanged {
    DeliveryAlarm Alarm;
};
struct Saved {
    std::string Path;
    bool Ok = false;
};
struct MixerAlarmChanged {
    MixerAlarm Alarm;
};
// A line was lost for too long: the mixer went to Standby. "Stopped: MFC
// line not answering for 30 s"
struct StoppedForLostLine {
    std::string Line;
};
// The shut-down is over: no tick runs after it.
struct Closed {
    CloseOutcome Outcome;
};
struct UnsavedRunFound {
    UnsavedRun Run;
};
// An earlier run ended without closing its mixer.
struct UncleanEndFound {
    OpenEquipment Equipment;
};
// The safe state sent for such a run, and what of it stays unconfirmed.
struct MadeSafe {
    CloseOutcome Outcome;
};

// The program runner. A step, a pass of it, or a stair of a ramp begins.
struct ProgramStepStarted {
    ScheduledStep Entry;
};
struct ProgramOperationPressed {
    int Step = 0;
    ProgramOperation Operation = ProgramOperation::Stop;
};
struct ProgramEnded {
    std::string Line;
};
struct ProgramStatusChanged {
    ProgramRunStatus Status;
};
// A start the plan check refused; the program did not start.
struct ProgramRefused {
    std::vector<StepProblem> Problems;
};

}  // namespace told

using MixerEvent =
    std::variant<told::StateChanged, told::Ticked, told::Error, told::StatusText, told::Transition,
                 told::WorkerStopWaiting, told::WorkerStopDone, told::ValvesDrawn, told::DevFeedback,
                 told::SetupFeedback, told::RelayBoardChecked, told::MfcChecked, told::GasChosen, told::GasNotChosen,
                 told::WaterTemperatureRead, told::PlanAdopted, told::MixtureWritten, told::BubblerPressureWritten,
                 told::GridRowWritten, told::RowStored, told::ResetMarked, told::AutosaveShown,
                 told::DeliveryAlarmChanged, told::Saved, told::MixerAlarmChanged, told::StoppedForLostLine,
                 told::Closed, told::UnsavedRunFound, told::UncleanEndFound, told::MadeSafe,
                 told::ProgramStepStarted, told::ProgramOperationPressed, told::ProgramEnded,
                 told::ProgramStatusChanged, told::ProgramRefused>;

// Whoever shows the mixer. Told on the mixer's thread, and a few (the
// journal's problem) on threads of their own: a view that shows widgets
// hands the news over to its window thread (QueuedMixerView).
class MixerView {
public:
    virtual ~MixerView() = default;
    virtual void Tell(const MixerEvent& event) = 0;
};

// A view that shows nothing: a run no one watches.
class SilentMixerView final : public MixerView {
public:
    void Tell(const MixerEvent&) override {}
};

// A view that handles the news it has a public On(const told::X&) for; the
// rest passes by.
template <class Derived>
class MixerEventHandler : public MixerView {
public:
    void Tell(const MixerEvent& event) final
    {
        std::visit(
            [this](const auto& news) {
                auto& handler = static_cast<Derived&>(*this);
                if constexpr (requires { handler.On(news); }) handler.On(news);
            },
            event);
    }
};

}  // namespace gasmixer
