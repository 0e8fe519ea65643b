#include "Form1Fixture.h"

#include "common/TextFormat.h"
#include "controls/RtFloatEdit.h"
#include "controls/RtIntegerEdit.h"
#include "controls/RtNumericUpDn.h"
#include "mixer/MixerTestAccess.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cmath>

namespace gasmixer::test {
namespace {

using PlannerHooksTest = Form1Test;

struct Fractions {
    int A;
    int B;
    int W;
};

Fractions Read(const TForm1& form)
{
    return {form.RtIntegerEditGasAPPM->Value(), form.RtIntegerEditGasBPPM->Value(),
            form.RtIntegerEditH2Oppm->Value()};
}

TEST_F(PlannerHooksTest, GasBTakesWhatGasAAndWaterLeave)
{
    form->RtIntegerEditGasAPPM->SetValue(2000);
    const Fractions f = Read(*form);
    EXPECT_EQ(f.B, 998000);
    EXPECT_EQ(f.A + f.B + f.W, 1000000);
}

TEST_F(PlannerHooksTest, WaterIsCappedAtSaturationUnlessTheMixerIsImaginary)
{
    const double p = WaterVapourPressure(0.0f);  // no board chosen: the water reads 0 ºC
    form->RtIntegerEditH2Oppm->SetValue(500000);
    Fractions f = Read(*form);
    // At the saturation estimate; no gas B is chosen, so no enhancement counts.
    EXPECT_EQ(f.W, RoundHalfEven((1000000 - 150) * 0.99 * p));
    EXPECT_EQ(f.A + f.B + f.W, 1000000);

    ChooseFakePorts();
    form->RtIntegerEditH2Oppm->SetValue(500000);
    f = Read(*form);
    EXPECT_EQ(f.W, 500000);
    EXPECT_EQ(f.B, 500000 - 150);
}

TEST_F(PlannerHooksTest, GasAAndWaterBeyondTheWholeMixtureLeaveNoNegativeGasB)
{
    ChooseFakePorts();
    form->RtIntegerEditH2Oppm->SetValue(600000);
    form->RtIntegerEditGasAPPM->SetValue(600000);
    const Fractions f = Read(*form);
    EXPECT_EQ(f.A, 600000);
    EXPECT_EQ(f.W, 400000);
    EXPECT_EQ(f.B, 0);
}

// Gas leaving the bubbler holds water at f s pH2O / P: s the saturation the
// accuracy estimates (0.99 by default), f water's enhancement in the fake
// mixer's N2 by Buck's formula at the water's temperature and P in hPa.
TEST_F(PlannerHooksTest, MaxButtonAsksForTheWaterTheBubblerGivesAtItsPressure)
{
    ChooseFakePorts();
    form->RtIntegerEditGasAPPM->SetValue(150);  // reads the water temperature
    const double p = form->RtIntegerEditpH2O->Value();
    const double t = WaterTemperatureAt(p);
    const auto maxWater = [&](double hPa) {
        const double f = 1 + 1e-4 * (7.2 + hPa * (0.0320 + 5.9e-6 * t * t));
        return static_cast<int>(std::floor(f * 0.99 * p * 1013.25 / hPa * 1000000.0));
    };
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    EXPECT_EQ(form->RtIntegerEditH2Oppm->Value(), maxWater(1013.25));
    form->RtDoubleEditBubblerPressure->SetValue(920.0);
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    EXPECT_EQ(form->RtIntegerEditH2Oppm->Value(), maxWater(920.0));
}

// The default pressure is no measurement, and the field says so until one is entered.
TEST_F(PlannerHooksTest, TheDefaultPressureShowsAsNotMeasured)
{
    EXPECT_FALSE(form->LabelPressureNotMeasured->isHidden());
    form->RtDoubleEditBubblerPressure->SetValue(1008.4);
    EXPECT_TRUE(form->LabelPressureNotMeasured->isHidden());
    form->RtDoubleEditBubblerPressure->SetValue(StandardPressureHpa);
    EXPECT_FALSE(form->LabelPressureNotMeasured->isHidden());
}

TEST_F(PlannerHooksTest, TheBubblersPressureCapsTheWaterAndReachesTheMixer)
{
    const double p = WaterVapourPressure(0.0f);  // no board chosen: the water reads 0 ºC
    form->RtIntegerEditH2Oppm->SetValue(500000);
    form->RtDoubleEditBubblerPressure->SetValue(500.0);
    const Fractions f = Read(*form);
    // No gas B is chosen yet, so no enhancement is counted; the saturation's estimate is.
    EXPECT_EQ(f.W, RoundHalfEven((1000000 - 150) * 0.99 * p * 1013.25 / 500));
    SyncWithMixer();
    EXPECT_EQ(Mixer().Snapshot().BubblerPressureHpa, 500.0);
}

TEST_F(PlannerHooksTest, EachCalculationMarksAResetOnceTheGridHoldsData)
{
    MixerTestAccess::WriteCell(Mixer(), 0, 1, "09:30:00");  // a stored row
    form->RtIntegerEditGasAPPM->SetValue(300);
    ASSERT_EQ(MixerTestAccess::RecordGrid(Mixer()).RowCount(), 3);
    EXPECT_EQ(MixerTestAccess::RecordGrid(Mixer()).Cell(1, 2), "Reset");
    EXPECT_EQ(MixerTestAccess::RecordGrid(Mixer()).Cell(0, 2), "");
    form->RtNumericUpDn1->SetValue(0.3);
    EXPECT_EQ(MixerTestAccess::RecordGrid(Mixer()).RowCount(), 4);
    EXPECT_EQ(MixerTestAccess::RecordGrid(Mixer()).Cell(1, 3), "Reset");
}

TEST_F(PlannerHooksTest, GasBLimitReachesFlowInfoBAtOnce)
{
    form->RtNumericUpDn1->SetValue(0.25);
    EXPECT_FLOAT_EQ(Mixer().Snapshot().FlowInfoB.Max, 0.25f);
}

TEST_F(PlannerHooksTest, ApplyAdoptsThePlanAndPreviewsLeaveItAlone)
{
    ChooseFakePorts();
    MixerTestAccess::LeavePulsingHalfway(Mixer(), 7, 3.0);

    form->ButtonDilutionClick();
    EXPECT_EQ(Mixer().Snapshot().MixingMethod, "A (pulse) in B");
    EXPECT_GT(Mixer().Snapshot().RequiredFlowA, 0.0);
    EXPECT_DOUBLE_EQ(Mixer().Snapshot().RequiredFlowB, 0.5);
    EXPECT_EQ(Mixer().Snapshot().PulseCount, 0);
    EXPECT_EQ(Mixer().Snapshot().PulseExtraA, 1.0);
    EXPECT_FALSE(Mixer().Snapshot().SetpointASent);
    EXPECT_FALSE(Mixer().Snapshot().SetpointBSent);
    const QString appliedText = form->Memo4->toPlainText();
    EXPECT_TRUE(appliedText.endsWith('\n')) << "the report ends with a line break";

    const double flowA = Mixer().Snapshot().RequiredFlowA;
    form->RtIntegerEditGasAPPM->SetValue(500000);
    EXPECT_EQ(Mixer().Snapshot().MixingMethod, "A (pulse) in B");
    EXPECT_EQ(Mixer().Snapshot().RequiredFlowA, flowA);
    EXPECT_NE(form->Memo4->toPlainText(), appliedText) << "the preview is shown";
}

TEST_F(PlannerHooksTest, WithoutGasesACalculationOnlyMarksTheGrid)
{
    form->ButtonDilutionClick();
    EXPECT_EQ(Mixer().Snapshot().MixingMethod, "");
    EXPECT_TRUE(form->Memo4->toPlainText().isEmpty());
    EXPECT_EQ(MixerTestAccess::RecordGrid(Mixer()).Cell(1, 1), "Reset");
}

}  // namespace
}  // namespace gasmixer::test
