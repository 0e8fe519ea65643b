// "Apply Mixture" adopts the plan, previews leave it alone, and the window
// writes the same plan text as the command-line planner.
#include "Form1Fixture.h"

#include "../tools/PlanProcess.h"
#include "controls/RtIntegerEdit.h"
#include "controls/RtNumericUpDn.h"
#include "mixer/MixerTestAccess.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace gasmixer::test {
namespace {

// Each test starts with the fake ports chosen, so gases are selected and "Apply Mixture" has a
// plan to adopt; without gases a calculation leaves the mixing method empty.
class PlanAdoptionTest : public Form1Test {
protected:
    void SetUp() override
    {
        Form1Test::SetUp();
        ChooseFakePorts();
    }

    // The click goes through QTest, so the button's signal reaches the window as a user's click
    // would, not a direct handler call.
    void ApplyMixture() { QTest::mouseClick(form->ButtonDilution, Qt::LeftButton); }

    // Trailing empty lines are dropped so that the report, which ends with a line break, compares
    // equal to the tool's output trimmed the same way.
    std::vector<std::string> Memo4Lines() const
    {
        std::vector<std::string> lines = Lines(form->Memo4->toPlainText());
        while (!lines.empty() && lines.back().empty()) lines.pop_back();
        return lines;
    }
};

TEST_F(PlanAdoptionTest, ApplyPublishesThePlanAndResetsTheRegulation)
{
    // Leaving the mixer mid-pulse (count 7, extra 4.0) makes the reset visible: after the apply
    // the count must be 0, both extras 1.0, and neither setpoint sent.
    MixerTestAccess::LeavePulsingHalfway(Mixer(), 7, 4.0);
    ApplyMixture();
    EXPECT_EQ(Mixer().Snapshot().MixingMethod, "A (pulse) in B");
    EXPECT_GT(Mixer().Snapshot().RequiredFlowA, 0.0);
    EXPECT_DOUBLE_EQ(Mixer().Snapshot().RequiredFlowB, 0.5);
    EXPECT_EQ(Mixer().Snapshot().WettingFraction, 0.0);
    EXPECT_EQ(Mixer().Snapshot().PulseCount, 0);
    EXPECT_EQ(Mixer().Snapshot().PulseExtraA, 1.0);
    EXPECT_EQ(Mixer().Snapshot().PulseExtraB, 1.0);
    EXPECT_FALSE(Mixer().Snapshot().SetpointASent);
    EXPECT_FALSE(Mixer().Snapshot().SetpointBSent);
    EXPECT_FALSE(Memo4Lines().empty());
}

TEST_F(PlanAdoptionTest, APreviewAfterAnApplyLeavesTheRunningPlanExactlyAsItWas)
{
    ApplyMixture();
    // The adopted plan is captured before the edits, because each later SetValue recalculates a
    // preview.
    const std::string method = Mixer().Snapshot().MixingMethod;
    const double flowA = Mixer().Snapshot().RequiredFlowA;
    const double flowB = Mixer().Snapshot().RequiredFlowB;
    const double wetting = Mixer().Snapshot().WettingFraction;

    form->RtIntegerEditH2Oppm->SetValue(10000);
    form->RtIntegerEditGasAPPM->SetValue(500000);
    form->RtNumericUpDn1->SetValue(0.3);
    // Exact comparisons: any change here could only come from a preview overwriting the running
    // plan.
    EXPECT_EQ(Mixer().Snapshot().MixingMethod, method);
    EXPECT_EQ(Mixer().Snapshot().RequiredFlowA, flowA);
    EXPECT_EQ(Mixer().Snapshot().RequiredFlowB, flowB);
    EXPECT_EQ(Mixer().Snapshot().WettingFraction, wetting);
    // Unlike the plan values, the gas B limit reaches FlowInfoB as soon as it is set.
    EXPECT_FLOAT_EQ(Mixer().Snapshot().FlowInfoB.Max, 0.3f);  // the limit itself is not a plan value
}

// One planner request given to both the window and the command-line tool; operator<< makes a
// failing parameter readable in the test output.
struct Request {
    int aPpm;
    int h2oPpm;
    double bLimit;
    friend std::ostream& operator<<(std::ostream& os, const Request& r)
    {
        return os << r.aPpm << " ppm A, " << r.h2oPpm << " ppm H2O, limit " << r.bLimit;
    }
};

class SameTextAsTheCommandLine : public PlanAdoptionTest, public ::testing::WithParamInterface<Request> {};

TEST_P(SameTextAsTheCommandLine, ForTheSameRequest)
{
    const Request& r = GetParam();
    // Only the fields are set and no apply is clicked, so Memo4 holds the preview text for this
    // request.
    form->RtIntegerEditH2Oppm->SetValue(r.h2oPpm);
    form->RtIntegerEditGasAPPM->SetValue(r.aPpm);
    form->RtNumericUpDn1->SetValue(r.bLimit);

    // The 'g', 17 format prints enough digits for the double to round-trip, so the tool parses the
    // same limit the spin box holds.
    const PlanRun run = RunPlan({"--gas-a", "O2", "--gas-b", "N2", "--fake", "--a-ppm",
                                 QString::number(r.aPpm), "--h2o-ppm", QString::number(r.h2oPpm),
                                 "--b-limit", QString::number(r.bLimit, 'g', 17)});
    // The tool's stderr is added to the failure message.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> toolLines = Lines(QString::fromStdString(run.out));
    while (!toolLines.empty() && toolLines.back().empty()) toolLines.pop_back();
    EXPECT_EQ(Memo4Lines(), toolLines);
}

// The cases include no gas A, gas A as the whole mixture (1 000 000 ppm), water with no gas A, and
// several limits.
INSTANTIATE_TEST_SUITE_P(Requests, SameTextAsTheCommandLine,
                         ::testing::Values(Request{150, 0, 0.5}, Request{300, 10000, 0.5},
                                           Request{500000, 0, 0.25}, Request{0, 20000, 1.0},
                                           Request{1000000, 0, 0.5}));

}  // namespace
}  // namespace gasmixer::test
