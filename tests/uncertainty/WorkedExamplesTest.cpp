#include "uncertainty/UncertaintyBudget.h"

#include "gasdata/MolarMasses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace gasmixer {
namespace {

// Contributions |c u| in ppm of A, B and H2O, worked out by hand from the
// relative forms of the model (x = mole fractions, r = water per mole of B,
// r = f s p / (P - s p) for the share f through the bubbler):
//   d xA / d ln QA = xA (1 - xA),    d xB / d ln QA = -xA xB,  d xW / d ln QA = -xA xW
//   d xA / d ln QB = -xA (xB + xW),  d xB / d ln QB = xA xB,   d xW / d ln QB = xA xW
//   d xA / d ln r = -xA xW,          d xB / d ln r = -xB xW,   d xW / d ln r = xW (1 - xW)
//   d ln r / d ln p = d ln r / d ln s = P / (P - s p),  d ln r / d ln P = -P / (P - s p)
// with the defaults: 0.5 % of reading, 0.1 % of full scale and a
// repeatability of 0.2 %, all limits (u = a / sqrt 3); purity between
// 0.999 99 and 1 (estimate 0.999 995, u = 0.000 01 / sqrt 12); ± 0.5 ºC and,
// for the default pressure no one measured, ± 35 hPa (limits); saturation between 0.98 and 1 (estimate 0.99,
// u = 0.02 / sqrt 12); dp/dT at 20 ºC = 0.001 429 847 atm/ºC; a pulsed gas
// ahead by half a pulse over the first window judged (u = pulse / sqrt 12).
// The expected ppm take the estimates; the nominal ones are the flows as
// planned with full purity and saturation and no pulse ahead.
using Contributions = std::map<std::string, TPpm>;

struct WorkedExample {
    const char* Name;
    TMixturePoint Point;
    TPpm Ppm;
    TPpm Nominal;
    Contributions Lines;
    TPpm Standard;
};

TMeteredGas Constant(double flow, double fullScale, double molarMass)
{
    TMeteredGas gas;
    gas.Quantity = flow;
    gas.RunningFlow = flow;
    gas.FullScale = fullScale;
    gas.MolarMass = molarMass;
    return gas;
}

// Gas A at 2 % of its full scale, gas B at 50 %. The purities take
// 0.000 005 off each: 1 746.942 85 x 0.999 995 = 1 746.934 12.
WorkedExample ConstantMethod()
{
    WorkedExample e{"constant", {}, {1746.93412, 998248.066, 0}, {1746.94285, 998253.057, 0}, {},
                    {50.962, 51.0434, 0}};
    e.Point.A = Constant(0.002, 0.1, 32);
    e.Point.B = Constant(1, 2, 28);
    e.Lines = {
        {"MFC A accuracy, % of reading", {5.03415, 5.03415, 0}},
        {"MFC A accuracy, % of full scale", {50.3415, 50.3415, 0}},
        {"MFC A repeatability", {2.01366, 2.01366, 0}},
        {"MFC B accuracy, % of reading", {5.03415, 5.03415, 0}},
        {"MFC B accuracy, % of full scale", {2.01366, 2.01366, 0}},
        {"MFC B repeatability", {2.01366, 2.01366, 0}},
        {"Purity of gas A", {0.00504299, 0, 0}},
        {"Purity of gas B", {0, 2.88171, 0}},
    };
    return e;
}

// 20 ppm of A dosed in pulses of 250 ms at 0.035 g/min, judged over an hour:
// half a pulse, 0.000 072 9 g, ahead over 60 min is 1.215 e-6 g/min on the
// planned 2.286 e-5, so 21.063 ppm are expected.
WorkedExample PulseMethod()
{
    WorkedExample e{"pulse", {}, {21.0632191, 999973.937, 0}, {20, 999980, 0}, {}, {0.62108, 2.95275, 0}};
    const double molesB = 1.0 / 28;
    e.Point.A = Constant(molesB * 20e-6 / (1 - 20e-6) * 32, 0.0715, 32);
    e.Point.A.RunningFlow = 0.035;
    e.Point.A.Pulsed = true;
    e.Point.A.PulseDoseGrams = 0.035 * 0.25 / 60;
    e.Point.B = Constant(1, 1, 28);
    e.Point.Minutes = 60;
    e.Lines = {
        {"MFC A accuracy, % of reading", {0.0577335, 0.0577335, 0}},
        {"MFC A accuracy, % of full scale", {0.0235882, 0.0235882, 0}},
        {"MFC A repeatability", {0.0230934, 0.0230934, 0}},
        {"Pulses of A (one pulse in 60 min, first window)", {0.613907, 0.613907, 0}},
        {"MFC B accuracy, % of reading", {0.060803, 0.0608029, 0}},
        {"MFC B accuracy, % of full scale", {0.0121606, 0.0121606, 0}},
        {"MFC B repeatability", {0.0243212, 0.0243211, 0}},
        {"Purity of gas A", {6.08046e-05, 0, 0}},
        {"Purity of gas B", {0, 2.88669, 0}},
    };
    return e;
}

// Gas B at 50 % through the bubbler half of the time, water at 20 ºC and
// 1 atm: r = 0.5 x 0.023 080 43 / 0.976 919 57 = 0.011 812 86 with full
// saturation, 0.011 691 97 at 0.99.
WorkedExample HumidifiedMethod()
{
    WorkedExample e{"humidified", {}, {41451.6216, 947465.637, 11077.7966}, {41447.0815, 947361.863, 11191.0553},
                    {}, {186.81, 347.35, 307.359}};
    e.Point.A = Constant(0.05, 0.1, 32);
    e.Point.B = Constant(1, 2, 28);
    e.Point.WetShare = 0.5;
    e.Point.PH2O = WaterVapourPressure(20.0f);
    e.Lines = {
        {"MFC A accuracy, % of reading", {114.7, 113.375, 1.32558}},
        {"MFC A accuracy, % of full scale", {45.8802, 45.3499, 0.530233}},
        {"MFC A repeatability", {45.8802, 45.3499, 0.530233}},
        {"MFC B accuracy, % of reading", {114.7, 113.375, 1.32558}},
        {"MFC B accuracy, % of full scale", {45.8802, 45.3499, 0.530233}},
        {"MFC B repeatability", {45.8802, 45.3499, 0.530233}},
        {"Purity of gas A", {0.119661, 0, 0}},
        {"Purity of gas B", {0, 2.73511, 0}},
        {"Water temperature", {8.40405, 192.093, 200.498}},
        {"Saturation efficiency", {2.74055, 62.6411, 65.382}},
        {"Bubbler pressure (not measured)", {9.37181, 214.2133, 223.5863}},
    };
    return e;
}

void ExpectClose(double actual, double expected, const std::string& what)
{
    EXPECT_NEAR(actual, expected, 1e-4 * std::abs(expected) + 1e-9) << what;
}

class WorkedExamples : public testing::TestWithParam<WorkedExample (*)()> {};

TEST_P(WorkedExamples, BudgetMatchesTheHandCalculation)
{
    const WorkedExample e = GetParam()();
    const TMixtureUncertainty u = EvaluateUncertainty(e.Point, TAccuracySettings{});
    ASSERT_EQ(u.Budget.size(), e.Lines.size()) << e.Name;
    for (const TBudgetLine& line : u.Budget) {
        const auto expected = e.Lines.find(line.Input);
        ASSERT_NE(expected, e.Lines.end()) << e.Name << ": " << line.Input;
        for (int s = 0; s < SpeciesCount; ++s)
            ExpectClose(std::abs(line.Contribution[s]), expected->second[s],
                        std::string(e.Name) + ": " + line.Input + " on " + SpeciesNames[s]);
    }
    for (int s = 0; s < SpeciesCount; ++s) {
        const std::string species = std::string(e.Name) + " " + SpeciesNames[s];
        ExpectClose(u.Species[s].Ppm, e.Ppm[s], species + " ppm");
        ExpectClose(u.Species[s].Standard, e.Standard[s], species + " standard");
        EXPECT_DOUBLE_EQ(u.Species[s].Expanded, 2 * u.Species[s].Standard) << species;
    }
}

// Each correction has its line, and together they lead from the nominal
// mixture to the expected one.
TEST_P(WorkedExamples, CorrectionsLeadFromTheNominalToTheExpectedPpm)
{
    const WorkedExample e = GetParam()();
    const TMixtureUncertainty u = EvaluateUncertainty(e.Point, TAccuracySettings{});
    for (int s = 0; s < SpeciesCount; ++s) {
        double shifted = e.Nominal[s];
        for (const TCorrectionLine& line : u.Corrections) shifted += line.Shift[s];
        ExpectClose(shifted, e.Ppm[s], std::string(e.Name) + " " + SpeciesNames[s] + " corrected");
    }
}

TEST_P(WorkedExamples, SharesAddUpToTheCombinedVariance)
{
    const WorkedExample e = GetParam()();
    const TMixtureUncertainty u = EvaluateUncertainty(e.Point, TAccuracySettings{});
    for (int s = 0; s < SpeciesCount; ++s) {
        const auto species = static_cast<TSpecies>(s);
        double variance = 0.0;
        double shares = 0.0;
        for (const TBudgetLine& line : u.Budget) {
            variance += line.Variance(species);
            shares += u.Share(line, species);
        }
        EXPECT_NEAR(variance, u.Species[s].Standard * u.Species[s].Standard, 1e-9 * variance) << e.Name;
        if (u.Species[s].Ppm > 0) {
            EXPECT_NEAR(shares, 1.0, 1e-12) << e.Name << " " << SpeciesNames[s];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Model, WorkedExamples, testing::Values(ConstantMethod, PulseMethod, HumidifiedMethod));

}  // namespace
}  // namespace gasmixer
