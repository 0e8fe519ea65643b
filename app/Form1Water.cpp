/*
 * Keeps the water fields in step with the bubbler. A read is posted marked as serving an edit or
 * not; its reply updates pH2O. An edit-driven reply that changes pH2O after the edit handler has
 * returned balances again with askedH2OPpm_.
 */
#include "app/Form1.h"

#include "common/ScopedFlag.h"
#include "controls/RtFloatEdit.h"
#include "controls/RtIntegerEdit.h"
#include "uncertainty/MixtureUncertainty.h"

#include <QLabel>

#include <cmath>

namespace gasmixer {

void TForm1::RtIntegerEditH2OTempValueChanged()
{
    // readingWater_ is set only by the ppm edit handler around its own read request.
    const bool forEdit = readingWater_;
    Post(command::ReadWater{forEdit});
}

void TForm1::On(const told::WaterTemperatureRead& news)
{
    const bool changed = news.PH2O != RtIntegerEditpH2O->Value();
    RtIntegerEditpH2O->SetValue(news.PH2O);
    if (!news.Label.empty()) Label14->setText(QString::fromStdString(news.Label));
    // A reply that arrives while the ppm handler is still reading is skipped, since that handler
    // balances right after.
    if (news.ForEdit && changed && !readingWater_) BalanceAskedWater();
}

// The fields were balanced with the water of before: balance the water the
// operator asked for again.
void TForm1::BalanceAskedWater()
{
    {
        const ScopedFlag busy(PpmEditBusy);
        // The flag makes the ppm handler return, so askedH2OPpm_ is not overwritten.
        RtIntegerEditH2Oppm->SetValue(askedH2OPpm_);
    }
    BalanceAndPreview();
}

TBubbler TForm1::Bubbler() const
{
    return BubblerFor(snapshot_.CompoundB, RtIntegerEditpH2O->Value(), RtDoubleEditBubblerPressure->Value(),
                      PlanAimOf(accuracy_).Saturation);
}

void TForm1::Button2Click()
{
    // A saturated fraction of 0.0231234 gives 23123 ppm, rounded down.
    RtIntegerEditH2Oppm->SetValue(static_cast<int>(std::floor(SaturatedWaterFraction(Bubbler()) * 1000000.0)));
}

void TForm1::RtDoubleEditBubblerPressureValueChanged()
{
    LabelPressureNotMeasured->setVisible(!PressureMeasured(RtDoubleEditBubblerPressure->Value()));
    SendSettings();
    // A pressure written from the mixer, or during a balance, does not balance again.
    if (!fieldsFromMixer_ && !PpmEditBusy) BalanceAskedWater();
}

// The mixer has it already; the program's mixtures set the fields.
void TForm1::On(const told::BubblerPressureWritten& news)
{
    const ScopedFlag quiet(fieldsFromMixer_);
    RtDoubleEditBubblerPressure->SetValue(news.Hpa);
}

}  // namespace gasmixer
