/*
 * Checks each analytic sensitivity coefficient of the mixture model against a central finite
 * difference of ModelPpm at one humid point. It also checks the water vapour-pressure slope and
 * its inverse the same way, and checks that zero gas flow gives zeros rather than a division by
 * zero.
 */
#include "uncertainty/MixtureModel.h"

#include "gasdata/MolarMasses.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gasmixer {
namespace {

// Every quantity off its nominal value, so that no term of a coefficient
// hides behind a factor of one.
TModelQuantities HumidPoint()
{
    TModelQuantities q;
    q.QA = 0.05;
    q.QB = 1.0;
    q.MolarMassA = 32;
    q.MolarMassB = 28;
    q.WetShare = 0.5;
    q.PH2O = 0.023;
    q.Saturation = 0.98;
    q.Enhancement = 1.004;
    q.PressureHpa = 920;
    q.ContentA = 0.999;
    q.ContentB = 0.998;
    return q;
}

// Returns a reference so the test can nudge one field of a copy in place; an input that no case
// names falls through to QA.
double& QuantityOf(TModelQuantities& q, TModelInput input)
{
    switch (input) {
    case TModelInput::QA: return q.QA;
    case TModelInput::QB: return q.QB;
    case TModelInput::PH2O: return q.PH2O;
    case TModelInput::Saturation: return q.Saturation;
    case TModelInput::Enhancement: return q.Enhancement;
    case TModelInput::PressureHpa: return q.PressureHpa;
    case TModelInput::ContentA: return q.ContentA;
    case TModelInput::ContentB: return q.ContentB;
    }
    return q.QA;
}

class Sensitivity : public testing::TestWithParam<TModelInput> {};

TEST_P(Sensitivity, MatchesTheNumericalDerivative)
{
    const TModelInput input = GetParam();
    const TModelQuantities q = HumidPoint();
    TModelQuantities up = q;
    TModelQuantities down = q;
    // The step is relative to the value: 920 hPa gives h = 0.0092 and QA = 0.05 gives h = 5e-7. A
    // zero value would give h = 0 and divide by zero below, and HumidPoint keeps every value off
    // zero.
    const double h = 1e-5 * QuantityOf(up, input);
    QuantityOf(up, input) += h;
    QuantityOf(down, input) -= h;
    const TPpm high = ModelPpm(up);
    const TPpm low = ModelPpm(down);
    const TPpm analytic = ModelSensitivity(q, input);
    for (int s = 0; s < SpeciesCount; ++s) {
        // A central difference, whose truncation error shrinks with h squared; the absolute 1e-6
        // in the tolerance keeps species whose derivative is near zero from failing on rounding
        // alone.
        const double numeric = (high[s] - low[s]) / (2 * h);
        EXPECT_NEAR(analytic[s], numeric, 1e-6 * std::abs(numeric) + 1e-6) << "species " << s;
    }
}

INSTANTIATE_TEST_SUITE_P(Model, Sensitivity,
                         testing::Values(TModelInput::QA, TModelInput::QB, TModelInput::PH2O,
                                         TModelInput::Saturation, TModelInput::Enhancement,
                                         TModelInput::PressureHpa, TModelInput::ContentA,
                                         TModelInput::ContentB));

TEST(VapourPressureSlope, MatchesTheNumericalDerivative)
{
    for (const double t : {5.0, 20.0, 35.0}) {
        const double h = 0.1;
        // WaterVapourPressure takes a float, so each result is widened to double before
        // subtracting; a 0.1 ºC step keeps float rounding small against the difference.
        const double numeric = (double{WaterVapourPressure(static_cast<float>(t + h))}
                                - WaterVapourPressure(static_cast<float>(t - h))) / (2 * h);
        EXPECT_NEAR(WaterVapourPressureSlope(t), numeric, 1e-4 * numeric) << t;
        // WaterTemperatureAt must undo WaterVapourPressure to within 0.001 ºC at each of the three
        // temperatures.
        EXPECT_NEAR(WaterTemperatureAt(WaterVapourPressure(static_cast<float>(t))), t, 1e-3);
    }
}

TEST(Model, NoGasGivesZeroPpmAndZeroCoefficients)
{
    TModelQuantities q = HumidPoint();
    // With both flows at zero the mixture holds no moles at all, yet both the ppm and the QA
    // coefficients must come out exactly zero.
    q.QA = 0;
    q.QB = 0;
    EXPECT_EQ(ModelPpm(q), (TPpm{0, 0, 0}));
    EXPECT_EQ(ModelSensitivity(q, TModelInput::QA), (TPpm{0, 0, 0}));
}

}  // namespace
}  // namespace gasmixer
