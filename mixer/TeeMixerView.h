#pragma once

#include "mixer/MixerView.h"

namespace gasmixer {

// Tells two views what the mixer tells, the first first: the window or the
// headless run, and a remote server beside it.
class TeeMixerView final : public MixerView {
public:
    TeeMixerView(MixerView& first, MixerView& second) : first_(first), second_(second) {}

    void StateChanged(const MixerSnapshot& s) override { Both(&MixerView::StateChanged, s); }
    void Ticked() override { Both(&MixerView::Ticked); }
    void Error(const std::string& m) override { Both(&MixerView::Error, m); }
    void StatusText(const std::string& s) override { Both(&MixerView::StatusText, s); }
    void Transition(const ModeTransition& t) override { Both(&MixerView::Transition, t); }
    void WorkerStopWaiting(const std::string& c) override { Both(&MixerView::WorkerStopWaiting, c); }
    void WorkerStopDone() override { Both(&MixerView::WorkerStopDone); }
    void ValvesDrawn(const std::array<bool, 6>& v) override { Both(&MixerView::ValvesDrawn, v); }
    void DevFeedback(const std::string& l) override { Both(&MixerView::DevFeedback, l); }
    void SetupFeedback(const std::string& l) override { Both(&MixerView::SetupFeedback, l); }
    void RelayBoardChecked(bool ok) override { Both(&MixerView::RelayBoardChecked, ok); }
    void MfcChecked(bool ok) override { Both(&MixerView::MfcChecked, ok); }
    void GasChosen(int address, const std::optional<TGasBLimitRange>& range) override
    {
        Both(&MixerView::GasChosen, address, range);
    }
    void GasNotChosen(int address, const std::string& gas) override { Both(&MixerView::GasNotChosen, address, gas); }
    void WaterTemperatureRead(double pH2O, const std::string& label, bool forEdit) override
    {
        Both(&MixerView::WaterTemperatureRead, pH2O, label, forEdit);
    }
    void PlanAdopted(const std::vector<std::string>& report, int a, int h2o, bool defined) override
    {
        Both(&MixerView::PlanAdopted, report, a, h2o, defined);
    }
    void MixtureWritten(int a, int h2o, std::optional<double> limit) override
    {
        Both(&MixerView::MixtureWritten, a, h2o, limit);
    }
    void BubblerPressureWritten(double hPa) override { Both(&MixerView::BubblerPressureWritten, hPa); }
    void GridRowWritten(int row, const std::vector<std::string>& cells) override
    {
        Both(&MixerView::GridRowWritten, row, cells);
    }
    void RowStored(int row, const RecordRow& r) override { Both(&MixerView::RowStored, row, r); }
    void ResetMarked(TDateTime when) override { Both(&MixerView::ResetMarked, when); }
    void AutosaveShown(const std::string& s) override { Both(&MixerView::AutosaveShown, s); }
    void DeliveryAlarmChanged(const DeliveryAlarm& a) override { Both(&MixerView::DeliveryAlarmChanged, a); }
    void Saved(const std::string& path, bool ok) override { Both(&MixerView::Saved, path, ok); }
    void MixerAlarmChanged(const MixerAlarm& a) override { Both(&MixerView::MixerAlarmChanged, a); }
    void StoppedForLostLine(const std::string& l) override { Both(&MixerView::StoppedForLostLine, l); }
    void Closed(const CloseOutcome& o) override { Both(&MixerView::Closed, o); }
    void UnsavedRunFound(const UnsavedRun& run) override { Both(&MixerView::UnsavedRunFound, run); }
    void UncleanEndFound(const OpenEquipment& e) override { Both(&MixerView::UncleanEndFound, e); }
    void MadeSafe(const CloseOutcome& o) override { Both(&MixerView::MadeSafe, o); }
    void ProgramStepStarted(const ScheduledStep& e) override { Both(&MixerView::ProgramStepStarted, e); }
    void ProgramOperationPressed(int step, ProgramOperation o) override
    {
        Both(&MixerView::ProgramOperationPressed, step, o);
    }
    void ProgramEnded(const std::string& line) override { Both(&MixerView::ProgramEnded, line); }
    void ProgramStatusChanged(const ProgramRunStatus& s) override { Both(&MixerView::ProgramStatusChanged, s); }
    void ProgramRefused(const std::vector<StepProblem>& p) override { Both(&MixerView::ProgramRefused, p); }

private:
    template <class... Params, class... Args>
    void Both(void (MixerView::*told)(Params...), const Args&... args)
    {
        (first_.*told)(args...);
        (second_.*told)(args...);
    }

    MixerView& first_;
    MixerView& second_;
};

}  // namespace gasmixer
