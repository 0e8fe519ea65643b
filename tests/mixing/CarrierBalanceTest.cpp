// Gas A against the gas B that controller 2 really meters: dry, before the
// bubbler. Each plan's flows are worked here by the mole balance of the
// finished mixture, independently of the planner's own arithmetic, for the
// light and heavy carriers where humidifying B used to thin gas A.
#include "mixing/MixturePlanner.h"

#include "PlanRequest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace gasmixer {
namespace {

using test::Request;
using test::Whole;

struct Produced {
    double APpm = 0.0;
    double H2OPpm = 0.0;
};

// Water's enhancement in air-like carriers at 30 ºC and 1 013.25 hPa, by
// Buck's formula: 1 + 1e-4 (7.2 + 1013.25 (0.0320 + 5.9e-6 x 900)); none
// is counted in hydrogen.
double Enhancement(const std::string& carrier) { return carrier == "H2" ? 1.0 : 1.00450044; }

// nA = flow A / M(A), nB = flow B / M(dry B), nW = nB x wet share x f s p / (P - f s p).
Produced ByMoleBalance(const PlanInput& in, const PlanResult& plan)
{
    const double nA = plan.RequiredFlowA / in.CompoundA.MolarMass;
    const double nB = plan.RequiredFlowB / in.CompoundB.MolarMass;
    const double P = in.BubblerPressureHpa / 1013.25;
    const double p = Enhancement(in.CompoundB.Name) * in.Saturation * in.PH2O;
    const double nW = nB * plan.WettingFraction * p / (P - p);
    const double n = nA + nB + nW;
    return {nA / n * Whole, nW / n * Whole};
}

struct WetRequest {
    int A;
    int H2O;
    double GasBLimit;
};

// Enough requests that every carrier reaches constant, limited and pulsed
// gas A in B, and gas B in A, with the fake controllers.
constexpr WetRequest WetRequests[] = {
    {150, 10000, 0.5},    {2000, 10000, 0.5},    {2000, 20000, 0.5},    {20000, 10000, 0.5},
    {300000, 10000, 0.5}, {600000, 5000, 0.5},   {600000, 5000, 0.001}, {600000, 5000, 0.00002},
    {999000, 20, 0.5},    {999850, 5, 0.5},     {50000, 10000, 0.5},   {100000, 10000, 0.5},
};

TEST(CarrierBalance, EveryHumidifiedPlanMakesGasAAndWaterWithinATenThousandthOfTheRequest)
{
    std::set<std::string> reached;
    for (const char* carrier : {"N2", "Ar", "H2", "Air"}) {
        for (const WetRequest& r : WetRequests) {
            PlanInput in = Request("O2", carrier, r.A, r.H2O, r.GasBLimit);
            in.PH2O = WaterVapourPressure(30.0f);  // room for 20 000 ppm
            in.Saturation = 0.99;
            const PlanResult plan = PlanMixture(in);
            const std::string what = std::string(carrier) + " " + std::to_string(r.A) + "/" + std::to_string(r.H2O)
                                     + " " + plan.MixingMethod();
            ASSERT_TRUE(plan.Defined) << what;
            ASSERT_TRUE(IsHumidifiedMethod(plan.Method)) << what;
            ASSERT_LE(plan.WettingFraction, 1.0) << what;
            reached.insert(plan.MixingMethod());
            const Produced made = ByMoleBalance(in, plan);
            EXPECT_NEAR(made.APpm, r.A, 1e-4 * r.A) << what;
            EXPECT_NEAR(made.H2OPpm, r.H2O, 1e-4 * r.H2O) << what;
        }
    }
    for (const TMixingMethod method :
         {TMixingMethod::AConstantInBH2O, TMixingMethod::AInBH2OLimited, TMixingMethod::APulseInBH2O,
          TMixingMethod::BH2OConstantInA, TMixingMethod::BH2OInALimited, TMixingMethod::BH2OPulseInA})
        EXPECT_TRUE(reached.count(std::string(MixingMethodName(method)))) << MixingMethodName(method);
}

// The figures the fault was found with: 2 000 ppm O2 and 10 000 ppm water in
// hydrogen came out 8 % lean when gas A followed the humidified B's mass.
TEST(CarrierBalance, HumidifiedHydrogenNoLongerThinsGasA)
{
    const PlanInput in = Request("O2", "H2", 2000, 10000);
    const PlanResult plan = PlanMixture(in);
    ASSERT_EQ(plan.Method, TMixingMethod::AConstantInBH2O);
    // A / dry B by moles is a / b: 2 000 / 988 000.
    const double nA = plan.RequiredFlowA / in.CompoundA.MolarMass;
    const double nB = plan.RequiredFlowB / in.CompoundB.MolarMass;
    EXPECT_NEAR(nA / nB, 2000.0 / 988000.0, 1e-7 * 2000.0 / 988000.0);
}

// A cylinder of gas A at 99.5 %: the plan doses a / 0.995 of it, and gas B,
// the balance, makes room for the impurity, so gas A itself is what was
// asked. A premixed gas A is taken as certified, with nothing made up for.
TEST(CarrierBalance, GasAsPurityIsMadeUpFor)
{
    for (const int a : {2000, 300000, 600000}) {
        PlanInput in = Request("O2", "N2", a, 10000);
        in.PH2O = WaterVapourPressure(30.0f);
        in.PurityA = 0.995;
        const PlanResult plan = PlanMixture(in);
        const Produced made = ByMoleBalance(in, plan);
        EXPECT_NEAR(0.995 * made.APpm, a, 1e-4 * a) << a << " " << plan.MixingMethod();
        EXPECT_NEAR(made.H2OPpm, 10000, 1) << a;
    }
    PlanInput premixed = Request("5%H2,95%Ar", "N2", 2000, 0);
    const double certified = PlanMixture(premixed).RequiredFlowA;
    premixed.PurityA = 0.995;
    EXPECT_EQ(PlanMixture(premixed).RequiredFlowA, certified);
}

// A dry plan is the same balance; its flows are what they were.
TEST(CarrierBalance, DryPlansKeepTheirFlows)
{
    const PlanInput in = Request("O2", "Ar", 2000, 0);
    const PlanResult plan = PlanMixture(in);
    const double ratio = (2000.0 * in.CompoundA.MolarMass) / (998000.0 * in.CompoundB.MolarMass);
    EXPECT_NEAR(plan.RequiredFlowA / plan.RequiredFlowB, ratio, 1e-6 * ratio);
}

}  // namespace
}  // namespace gasmixer
