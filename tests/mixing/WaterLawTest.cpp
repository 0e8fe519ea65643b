// The water gas B takes up in the bubbler: the planner's wetting share and
// the records' water, worked out by hand as a mole balance.
#include "humidity/BubblerWater.h"
#include "mixing/FractionBalance.h"
#include "mixing/MixturePlanner.h"
#include "records/RecordRow.h"
#include "PlanRequest.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gasmixer {
namespace {

using test::Request;

// The table's vapour pressure of water at 20 ºC, atm.
constexpr double P20 = 0.023080432787537575;

struct WaterCase {
    const char* Name;
    const char* GasA;
    int APpm;
    int H2OPpm;
    double PressureHpa;
    double Saturation;
    TMixingMethod Method;
    // By hand: a dry mole of N2 through the bubbler takes x = f s p / (P - f s p)
    // moles of water, f the enhancement of water in nitrogen; the mixture
    // needs nW = h / (1 - h) (nA + nB) with h = H2O ppm / 10^6, so the share
    // of the time is nW / (nB x).
    double WettingShare;
};

// Buck's enhancement factor at 20 ºC: f = 1 + 1e-4 (7.2 + P (0.0320 +
// 5.9e-6 x 400)) with P in hPa: 1.004 201 53 at 1 atm, 1.003 881 12 at 920 hPa.
// 10 000 ppm in N2 alone (nA = 0): h / (1 - h) = 0.010 101 01.
//  at 1 atm:    f p = 0.023 177 41, x = 0.023 727 34,        share 0.425 712
//  at 920 hPa:  P = 0.907 969 41 atm, x = 0.026 186 74,       share 0.385 730
// 2 000 ppm O2 as well: gas A against dry N2 by moles, nA / nB = 2 000 / 988 000
//  = 0.002 024 29, so nW / nB = 0.010 101 01 x 1.002 024 29,   share 0.426 574
// Saturated N2 from a bubbler that reaches 99 %: "Max" gives
//  floor(0.99 x f p x 10^6) = 22 945 ppm; x = 0.023 484 50 and
//  h / (1 - h) = 22 945 / 977 055 = 0.023 483 84,              share 0.999 972
const WaterCase WaterCases[] = {
    {"AtOneAtmosphere", "O2", 0, 10000, 1013.25, 1.0, TMixingMethod::BH2O, 0.425712},
    {"At920hPa", "O2", 0, 10000, 920.0, 1.0, TMixingMethod::BH2O, 0.385730},
    {"WithGasA", "O2", 2000, 10000, 1013.25, 1.0, TMixingMethod::AConstantInBH2O, 0.426574},
    {"SaturatedAt99Percent", "O2", 0, 22945, 1013.25, 0.99, TMixingMethod::BH2O, 0.999972},
};

PlanInput CaseInput(const WaterCase& c)
{
    PlanInput in = Request(c.GasA, "N2", c.APpm, c.H2OPpm);
    in.PH2O = WaterVapourPressure(20.0f);
    in.BubblerPressureHpa = c.PressureHpa;
    in.Saturation = c.Saturation;
    return in;
}

class WaterLaw : public testing::TestWithParam<WaterCase> {};

TEST_P(WaterLaw, PlannedShareIsTheHandMoleBalance)
{
    const WaterCase& c = GetParam();
    ASSERT_DOUBLE_EQ(WaterVapourPressure(20.0f), P20);
    const PlanResult plan = PlanMixture(CaseInput(c));
    ASSERT_TRUE(plan.Defined);
    EXPECT_EQ(plan.Method, c.Method);
    EXPECT_NEAR(plan.WettingFraction, c.WettingShare, 1e-6);
}

// An hour of the plan as the records count it: the totalizers at the planned
// flows, the bubbler in line for the planned share of the time.
TEST_P(WaterLaw, RecordsCountTheWaterAsked)
{
    const WaterCase& c = GetParam();
    const PlanInput in = CaseInput(c);
    const PlanResult plan = PlanMixture(in);
    RecordInputs r;
    r.ModeName = "Dilution";
    r.GasAGrams = plan.RequiredFlowA * 60;
    r.GasBGrams = plan.RequiredFlowB * 60;
    r.WetTimeOccurred = plan.WettingFraction * 3600;
    r.RequiredFlowB = plan.RequiredFlowB;
    r.Bubbler = in.Bubbler();
    r.InverseMolarMassGasBEntry = 1.0 / in.CompoundB.MolarMass;
    r.InverseMolarMassA = 1.0 / in.CompoundA.MolarMass;
    r.InverseMolarMassB = 1.0 / in.CompoundB.MolarMass;
    r.InverseMolarMassH2O = 1.0 / FindCompound("H2O").MolarMass;
    r.H2OMolarMass = FindCompound("H2O").MolarMass;
    const RecordRow row = ComputeRecordRow(r);
    ASSERT_TRUE(row.H2OPpm().has_value());
    EXPECT_NEAR(*row.H2OPpm(), c.H2OPpm, 1e-6 * c.H2OPpm);
}

INSTANTIATE_TEST_SUITE_P(WorkedExamples, WaterLaw, testing::ValuesIn(WaterCases),
                         [](const testing::TestParamInfo<WaterCase>& info) { return info.param.Name; });

// "Max" and the cap of the fields give what saturated gas B carries: s p / P.
TEST(BubblerWater, SaturatedFractionAndWaterPerDryMole)
{
    EXPECT_DOUBLE_EQ(SaturatedWaterFraction({0.02, 1013.25}), 0.02);
    EXPECT_DOUBLE_EQ(SaturatedWaterFraction({0.02, 1013.25 / 2}), 0.04);
    EXPECT_DOUBLE_EQ(SaturatedWaterFraction({0.02, 1013.25, 0.5}), 0.01);
    EXPECT_DOUBLE_EQ(WaterPerDryMole({0.2, 1013.25}), 0.25);
    EXPECT_DOUBLE_EQ(WaterPerDryMole({0.1, 1013.25 / 2, 0.5}), 0.05 / 0.45);
    // The enhancement factor multiplies the water as saturation does.
    EXPECT_DOUBLE_EQ(SaturatedWaterFraction({0.02, 1013.25, 0.5, 1.004}), 0.01004);
    EXPECT_DOUBLE_EQ(WaterPerDryMole({0.1, 1013.25 / 2, 0.5, 1.2}), 0.06 / 0.44);
    // Water boiling at the bubbler's pressure: no dry gas left to carry it.
    EXPECT_TRUE(std::isinf(WaterPerDryMole({1.0, 1013.25})));
    for (const TBubbler none : {TBubbler{0.0}, TBubbler{0.02, 0.0}, TBubbler{0.02, -5.0}, TBubbler{0.02, 1013.25, 0}}) {
        EXPECT_EQ(SaturatedWaterFraction(none), 0.0);
        EXPECT_EQ(WaterPerDryMole(none), 0.0);
    }
    EXPECT_EQ(WettingShareFor(0.0, 1, 1, {0.02}), 0.0);
    EXPECT_EQ(WettingShareFor(0.01, 1, 0, {0.02}), 0.0);
}

// Water the bubbler cannot give at that pressure leaves no plan.
TEST(BubblerWater, WaterBoilingAtTheBubblerGivesNoPlan)
{
    PlanInput in = Request("O2", "N2", 0, 10000);
    in.PH2O = 0.5;
    in.BubblerPressureHpa = 400;
    EXPECT_FALSE(PlanMixture(in).Defined);
    in.BubblerPressureHpa = 1013.25;
    EXPECT_TRUE(PlanMixture(in).Defined);
}

}  // namespace
}  // namespace gasmixer
