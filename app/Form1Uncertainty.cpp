/*
 * Computes and shows the uncertainty of the previewed, adopted and produced mixtures. planShown_
 * holds the plan on the preview bar, and planAdopted_ holds the running plan rebuilt from its
 * report. requestedWindow_ starts at First for each adopted plan and moves to Later once a
 * Dilution record reaches accuracy_.PlanMinutes since reset. A change of accuracy redraws both.
 */
#include "app/Form1.h"

#include "app/AccuracyGroup.h"
#include "app/PlanUncertaintyBar.h"
#include "controls/RtNumericUpDn.h"
#include "plot/MixturePlot.h"
#include "remote/RemoteAccess.h"
#include "runreport/AdoptedPlan.h"
#include "runreport/ProducedUncertainty.h"
#include "uncertainty/AccuracyStore.h"
#include "uncertainty/MixtureUncertainty.h"

#include <cmath>

namespace gasmixer {
namespace {

// An expanded 2 on 100 ppm gives 0.02; a zero ppm gives NaN, drawn as a gap.
double Relative(const TSpeciesUncertainty& s) { return s.Ppm > 0 ? s.Expanded / s.Ppm : std::nan(""); }

}  // namespace

void TForm1::AccuracyChanged(const TAccuracySettings& accuracy)
{
    accuracy_ = accuracy;
    RememberAccuracy(accuracy);
    remote_.Model().SetAccuracy(accuracy);
    // The plans aim with the bubbler's saturation estimate.
    SendSettings();
    if (planShown_) ShowPlanUncertainty(planShown_->Input, planShown_->Plan);
    ShowRequestedBands();
}

void TForm1::ShowRequestedBands()
{
    if (!planAdopted_) return;
    const PlanInput& in = planAdopted_->Input;
    const TMixtureUncertainty u = PlanUncertainty(in, planAdopted_->Plan, accuracy_, requestedWindow_);
    MixturePlot->SetRequested(in.GasAPpm, in.H2OPpm, u.Species[SpeciesA].Expanded, u.Species[SpeciesH2O].Expanded);
}

void TForm1::ShowPlanUncertainty(const PlanInput& input, const PlanResult& plan)
{
    // Clearing planShown_ leaves a later accuracy change nothing to redraw.
    if (!plan.Defined) {
        planShown_.reset();
        PlanUncertaintyBar->Show(std::nullopt);
        return;
    }
    planShown_ = TAdoptedPlan{input, plan};
    PlanUncertaintyBar->Show(PlanUncertainty(input, plan, accuracy_));
}

void TForm1::ShowAdoptedUncertainty(const std::vector<std::string>& report, int gasAPpm, int h2oPpm, bool defined)
{
    planAdopted_ = defined ? PlanAgain(snapshot_, report, gasAPpm, h2oPpm, RtNumericUpDn1->Value()) : std::nullopt;
    requestedWindow_ = TPulseWindow::First;
    // The plan is logged whenever it is defined, even when PlanAgain returns nothing.
    if (defined) runLog_.AddPlan(AppliedPlanOf(services_.clock.Now(), report, gasAPpm, h2oPpm, planAdopted_, accuracy_));
    if (!planAdopted_) {
        planShown_.reset();
        PlanUncertaintyBar->Show(std::nullopt);
        // Without a rebuilt plan, the plot still gets the requested levels, but no bands.
        if (defined) MixturePlot->SetRequested(gasAPpm, h2oPpm);
        return;
    }
    ShowPlanUncertainty(planAdopted_->Input, planAdopted_->Plan);
    ShowRequestedBands();
}

void TForm1::ShowProducedUncertainty(const RecordRow& record)
{
    // The move to Later happens once per adopted plan.
    if (requestedWindow_ == TPulseWindow::First && record.Mode == "Dilution"
        && record.MinutesSinceReset >= accuracy_.PlanMinutes) {
        requestedWindow_ = TPulseWindow::Later;
        ShowRequestedBands();
    }
    const std::optional<TMixtureUncertainty> u = ProducedUncertaintyOf(snapshot_, record, accuracy_);
    if (!u) {
        MixturePlot->SetProducedBand(record.Time(), std::nan(""), std::nan(""));
        return;
    }
    MixturePlot->SetProducedBand(record.Time(), Relative(u->Species[SpeciesA]), Relative(u->Species[SpeciesH2O]));
}

}  // namespace gasmixer
