// What a plan is expected to make, against what was asked: the plan aims
// with the estimates it knows in advance, so the expected value is the
// request; a pulsed gas is judged over the window it is in; the bubbler
// pressure counts as a reading only once one is entered.
#include "uncertainty/BudgetTable.h"
#include "uncertainty/MixtureUncertainty.h"

#include "../mixing/PlanRequest.h"
#include "regulation/PulseRegulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace gasmixer {
namespace {

using test::Request;

const TBudgetLine* Line(const TMixtureUncertainty& u, const std::string& input)
{
    const auto it = std::find_if(u.Budget.begin(), u.Budget.end(),
                                 [&](const TBudgetLine& line) { return line.Input == input; });
    return it == u.Budget.end() ? nullptr : &*it;
}

const TCorrectionLine* Correction(const TMixtureUncertainty& u, const std::string& input)
{
    const auto it = std::find_if(u.Corrections.begin(), u.Corrections.end(),
                                 [&](const TCorrectionLine& line) { return line.Input == input; });
    return it == u.Corrections.end() ? nullptr : &*it;
}

// A request as the mixer plans it: aiming with the accuracy's estimates.
PlanInput Aimed(const char* gasB, int a, int w, double gasBLimit, const TAccuracySettings& settings)
{
    PlanInput in = Request("O2", gasB, a, w, gasBLimit);
    in.PH2O = WaterVapourPressure(30.0f);
    in.SetAim(PlanAimOf(settings));
    return in;
}

TEST(PlanAim, TheExpectedValueIsTheRequestForEveryMethodThatDoesNotPulse)
{
    struct Case {
        int A;
        int H2O;
        double GasBLimit;
    };
    TAccuracySettings settings;
    settings.GasA.Purity = 0.99;  // a poor grade, so that its compensation shows
    for (const char* carrier : {"N2", "H2"}) {
        for (const Case& c : {Case{2000, 0, 0.5}, Case{2000, 10000, 0.5}, Case{2000, 20000, 0.5},
                              Case{300000, 0, 0.5}, Case{300000, 10000, 0.5}, Case{20000, 10000, 0.5},
                              Case{600000, 0, 0.5}, Case{600000, 5000, 0.5}, Case{600000, 5000, 0.001},
                              Case{0, 10000, 0.5}}) {
            const PlanInput in = Aimed(carrier, c.A, c.H2O, c.GasBLimit, settings);
            const PlanResult plan = PlanMixture(in);
            const std::string what = std::string(carrier) + " " + std::to_string(c.A) + "/" + std::to_string(c.H2O)
                                     + " " + plan.MixingMethod();
            ASSERT_TRUE(plan.Defined) << what;
            if (IsPulseAMethod(plan.Method) || IsPulseBMethod(plan.Method)) continue;
            const TMixtureUncertainty u = PlanUncertainty(in, plan, settings);
            EXPECT_NEAR(u.Species[SpeciesA].Ppm, c.A, 1e-3 * c.A) << what;
            EXPECT_NEAR(u.Species[SpeciesH2O].Ppm, c.H2O, 1e-3 * c.H2O) << what;
        }
    }
}

// The saturation estimate stays a line of its own: what the plan made up
// for, and how well that is known.
TEST(PlanAim, TheSaturationCorrectionSaysThePlanCompensatedIt)
{
    const TAccuracySettings settings;
    const PlanInput aimed = Aimed("N2", 2000, 10000, 0.5, settings);
    const TMixtureUncertainty u = PlanUncertainty(aimed, PlanMixture(aimed), settings);
    const TCorrectionLine* saturation = Correction(u, "Saturation efficiency");
    ASSERT_NE(saturation, nullptr);
    EXPECT_TRUE(saturation->Compensated);
    // Saturation 0.99 of what full saturation would give: about 1 % of the water.
    EXPECT_LT(saturation->Shift[SpeciesH2O], -95);
    EXPECT_GT(saturation->Shift[SpeciesH2O], -110);
    EXPECT_NEAR(saturation->StandardUncertainty, 0.02 / std::sqrt(12.0), 1e-12);
    EXPECT_EQ(saturation->Unit, "1");
    const auto table = BudgetTable(u);
    EXPECT_TRUE(std::any_of(table.begin(), table.end(), [](const std::vector<std::string>& row) {
        return row[0] == "Correction: Saturation efficiency (compensated)";
    }));

    // A plan that counted on full saturation leaves the same shift standing.
    PlanInput saturated = aimed;
    saturated.Saturation = 1.0;
    const TMixtureUncertainty missed = PlanUncertainty(saturated, PlanMixture(saturated), settings);
    EXPECT_FALSE(Correction(missed, "Saturation efficiency")->Compensated);
    EXPECT_NEAR(missed.Species[SpeciesH2O].Ppm, 10000 * 0.99, 15);
}

// 150 ppm O2 in N2 at 0.5 g/min is dosed in pulses of 0.035 g/min x 250 ms
// = 0.000 145 8 g, judged over 5 min. Over the first window after Apply
// Mixture gas A runs ahead by half a pulse on average, 1.458e-5 g/min on its
// planned flow; over a later one by the difference of two such leads: none
// on average, u = pulse / sqrt 6 / 5 min.
TEST(PlanAim, APulsedGasIsJudgedOverTheWindowItIsIn)
{
    const TAccuracySettings settings;
    const PlanInput in = Request("O2", "N2", 150, 0, 0.5);
    const PlanResult plan = PlanMixture(in);
    ASSERT_EQ(plan.Method, TMixingMethod::APulseInB);
    const double pulse = 0.035 * 0.25 / 60;
    ASSERT_NEAR(PulseDoseGrams(PulseSetpointA), pulse, 1e-12);

    const double mA = in.CompoundA.MolarMass;
    const double nB = plan.RequiredFlowB / in.CompoundB.MolarMass;
    const auto ppmA = [&](double flowA) { return flowA / mA / (flowA / mA + nB) * 1e6; };
    const double purityA = 0.999995;
    const double ppmPerGramPerMinute = (ppmA(plan.RequiredFlowA + 1e-9) - ppmA(plan.RequiredFlowA)) / 1e-9;

    const TMixtureUncertainty first = PlanUncertainty(in, plan, settings, TPulseWindow::First);
    ASSERT_NE(Correction(first, "Pulses of A ahead of the plan"), nullptr);
    EXPECT_NEAR(first.Species[SpeciesA].Ppm, purityA * ppmA(plan.RequiredFlowA + pulse / 2 / 5), 1e-3);
    const TBudgetLine* firstLine = Line(first, "Pulses of A (one pulse in 5 min, first window)");
    ASSERT_NE(firstLine, nullptr);
    EXPECT_NEAR(firstLine->StandardUncertainty, pulse / std::sqrt(12.0) / 5, 1e-12);

    const TMixtureUncertainty later = PlanUncertainty(in, plan, settings, TPulseWindow::Later);
    EXPECT_EQ(Correction(later, "Pulses of A ahead of the plan"), nullptr);
    EXPECT_NEAR(later.Species[SpeciesA].Ppm, purityA * 150, 1e-3);
    const TBudgetLine* laterLine = Line(later, "Pulses of A (one pulse in 5 min, a later window)");
    ASSERT_NE(laterLine, nullptr);
    EXPECT_NEAR(laterLine->StandardUncertainty, pulse / std::sqrt(6.0) / 5, 1e-12);
    EXPECT_NEAR(std::abs(laterLine->Contribution[SpeciesA]), pulse / std::sqrt(6.0) / 5 * ppmPerGramPerMinute,
                1e-3 * std::abs(laterLine->Contribution[SpeciesA]));
}

// Water's enhancement factor: Buck's formula for air and its components,
// 1 + 1e-4 (7.2 + 1013.25 (0.0320 + 5.9e-6 x 20^2)) = 1.004 201 5 at 20 ºC;
// none counted in hydrogen, with the excess up to air's as its uncertainty.
TEST(PlanAim, WatersEnhancementIsCompensatedWhereAFormulaAppliesAndCoveredWhereNone)
{
    struct Case {
        const char* Carrier;
        const char* Line;
        bool Corrected;
        double Standard;
    };
    const double airExcess = 0.0042015;
    const TAccuracySettings settings;
    for (const Case& c : {Case{"N2", "Enhancement factor of water", true, 0.001 / std::sqrt(3.0)},
                          Case{"Air", "Enhancement factor of water", true, 0.001 / std::sqrt(3.0)},
                          Case{"H2", "Enhancement factor of water (no formula, 1 counted)", false,
                               airExcess / std::sqrt(3.0)}}) {
        PlanInput in = Request("O2", c.Carrier, 2000, 10000);
        in.Saturation = SaturationOf(settings.Water).Estimate;
        EXPECT_NEAR(in.Bubbler().Enhancement, c.Corrected ? 1 + airExcess : 1.0, 1e-6) << c.Carrier;
        const TMixtureUncertainty u = PlanUncertainty(in, PlanMixture(in), settings);
        const TBudgetLine* line = Line(u, c.Line);
        ASSERT_NE(line, nullptr) << c.Carrier;
        EXPECT_NEAR(line->StandardUncertainty, c.Standard, 1e-6) << c.Carrier;
        const TCorrectionLine* correction = Correction(u, "Enhancement factor of water");
        ASSERT_EQ(correction != nullptr, c.Corrected) << c.Carrier;
        if (correction) {
            EXPECT_TRUE(correction->Compensated) << c.Carrier;
            EXPECT_GT(correction->Shift[SpeciesH2O], 0.0035 * 10000) << c.Carrier;
        }
        EXPECT_NEAR(u.Species[SpeciesH2O].Ppm, 10000, 1) << c.Carrier;
    }
}

TEST(PlanAim, TheBubblerPressureCountsAsAReadingOnlyOnceEntered)
{
    struct Case {
        double PressureHpa;
        const char* Line;
        double Limit;
    };
    const TAccuracySettings settings;
    for (const Case& c : {Case{StandardPressureHpa, "Bubbler pressure (not measured)", 35.0},
                          Case{1008.4, "Bubbler pressure", 5.0}}) {
        PlanInput in = Request("O2", "N2", 2000, 10000);
        in.BubblerPressureHpa = c.PressureHpa;
        const TMixtureUncertainty u = PlanUncertainty(in, PlanMixture(in), settings);
        const TBudgetLine* line = Line(u, c.Line);
        ASSERT_NE(line, nullptr) << c.PressureHpa;
        EXPECT_NEAR(line->StandardUncertainty, c.Limit / std::sqrt(3.0), 1e-12) << c.PressureHpa;
    }
    TAccuracySettings edited;
    edited.Water.UnmeasuredPressureLimitHpa = 60;
    const PlanInput in = Request("O2", "N2", 2000, 10000);
    const TBudgetLine* line = Line(PlanUncertainty(in, PlanMixture(in), edited), "Bubbler pressure (not measured)");
    ASSERT_NE(line, nullptr);
    EXPECT_NEAR(line->StandardUncertainty, 60 / std::sqrt(3.0), 1e-12);
}

}  // namespace
}  // namespace gasmixer
