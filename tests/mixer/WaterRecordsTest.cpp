// The planner's wetting share against the records' water, for every
// humidified method: plan, run an hour on the in-process instruments, store,
// compare. At any moment the wetting cycle keeps the wet time within about a
// second of its share; over an hour that is well inside a thousandth.
#include "SteppedRun.h"

#include "mixing/MixingMethods.h"

namespace gasmixer::test {
namespace {

struct HumidifiedCase {
    const char* Name;
    int GasAPpm;
    int H2OPpm;
    double GasBLimit;
    TMixingMethod Method;
};

class WaterRecordsTest : public InProcessRunTest, public ::testing::WithParamInterface<HumidifiedCase> {};

TEST_P(WaterRecordsTest, RecordsMeetThePlannedWaterWithinAThousandth)
{
    const HumidifiedCase& c = GetParam();
    Ready("O2", "N2");
    const MixtureRequest request{c.GasAPpm, c.H2OPpm, c.GasBLimit};
    ASSERT_EQ(mixer.PlanInputFor(request).H2OPpm, c.H2OPpm) << "within what the bubbler gives";
    mixer.ButtonDilutionClick(request);
    ASSERT_EQ(mixer.Snapshot().MixingMethod, MixingMethodName(c.Method));
    RunFor(60 * 60, 5.0, 0.5);

    ASSERT_FALSE(view.Rows.empty());
    const RecordRow& last = view.Rows.back();
    ASSERT_EQ(last.Mode, "Dilution");
    ASSERT_TRUE(last.H2OPpm().has_value());
    EXPECT_NEAR(*last.H2OPpm(), c.H2OPpm, 1e-3 * c.H2OPpm);
    EXPECT_TRUE(view.Errors.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Methods, WaterRecordsTest,
    ::testing::Values(HumidifiedCase{"Constant", 2000, 10000, 0.5, TMixingMethod::AConstantInBH2O},
                      HumidifiedCase{"Limited", 200000, 10000, 0.5, TMixingMethod::AInBH2OLimited},
                      HumidifiedCase{"Pulse", 150, 10000, 0.5, TMixingMethod::APulseInBH2O},
                      HumidifiedCase{"WaterOnly", 0, 10000, 0.5, TMixingMethod::BH2O},
                      HumidifiedCase{"BConstantInA", 600000, 5000, 0.5, TMixingMethod::BH2OConstantInA},
                      HumidifiedCase{"BLimitedInA", 600000, 5000, 0.02, TMixingMethod::BH2OInALimited},
                      HumidifiedCase{"BPulseInA", 950000, 1000, 0.5, TMixingMethod::BH2OPulseInA}),
    [](const ::testing::TestParamInfo<HumidifiedCase>& info) { return info.param.Name; });

// Humidified hydrogen: gas A is planned against the dry B that controller 2
// meters, and the plan and the records count on the same saturation, so an
// hour's table holds the mixture asked for.
TEST_F(InProcessRunTest, AnHourOfHumidifiedHydrogenHoldsTheMixtureAskedFor)
{
    Ready("O2", "H2");
    mixer.SetPlanAim({0.99, 1.0});
    const MixtureRequest request{2000, 10000, 0.5};
    ASSERT_EQ(mixer.PlanInputFor(request).H2OPpm, 10000);
    mixer.ButtonDilutionClick(request);
    ASSERT_EQ(mixer.Snapshot().MixingMethod, MixingMethodName(TMixingMethod::AConstantInBH2O));
    RunFor(60 * 60, 5.0, 0.5);

    ASSERT_FALSE(view.Rows.empty());
    const RecordRow& last = view.Rows.back();
    ASSERT_EQ(last.Mode, "Dilution");
    ASSERT_TRUE(last.APpm().has_value() && last.H2OPpm().has_value());
    EXPECT_NEAR(*last.APpm(), 2000, 2e-3 * 2000);
    EXPECT_NEAR(*last.H2OPpm(), 10000, 2e-3 * 10000);
    EXPECT_TRUE(view.Errors.empty());
}

// The rows of the first seconds count the wet phase that runs: none reads
// no water once the bubbler is in line.
TEST_F(InProcessRunTest, NoRowReadsNoWaterWhileTheBubblerRuns)
{
    Ready("O2", "N2");
    mixer.ButtonDilutionClick({2000, 10000, 0.5});
    RunFor(30, 1.0, 0.25);
    // The first row is stored before the tick starts the worker.
    ASSERT_GT(view.Rows.size(), 3u);
    for (std::size_t i = 2; i < view.Rows.size(); ++i) {
        ASSERT_TRUE(view.Rows[i].H2OPpm().has_value()) << "row " << i;
        EXPECT_GT(*view.Rows[i].H2OPpm(), 0.0) << "row " << i;
    }
}

}  // namespace
}  // namespace gasmixer::test
