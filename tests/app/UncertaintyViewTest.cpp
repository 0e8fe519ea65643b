// The plan's expected mixture under the memo, its budget, the accuracy on the
// Setup tab and the run report saved from the Made mixture tab.
#include "RecordsFixture.h"

#include "app/AccuracyGroup.h"
#include "app/PlanUncertaintyBar.h"
#include "controls/RtIntegerEdit.h"
#include "controls/RtNumericUpDn.h"
#include "mixer/MixerTestAccess.h"
#include "mixer/MixturePlanInput.h"
#include "uncertainty/AccuracyStore.h"
#include "uncertainty/MixtureUncertainty.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

namespace gasmixer::test {
namespace {

// Every test starts from a RecordsTest window with the fake ports chosen.
class UncertaintyView : public RecordsTest {
protected:
    void SetUp() override
    {
        RecordsTest::SetUp();
        ChooseFakePorts();
    }

    // The text of the expected-mixture label under the plan.
    std::string Expected() const { return form->PlanUncertaintyBar->LabelExpected->text().toStdString(); }

    // The line for the fields on show, worked out apart from the window.
    std::string ExpectedFor(int a, int w, const TAccuracySettings& accuracy) const
    {
        // B is whatever A and water leave of WholeMixturePpm, e.g. a = 2000 and w = 10000 give B =
        // WholeMixturePpm − 12 000; the value of RtNumericUpDn1 is passed as well. Comparing this
        // line with the label checks that the window goes through the same input, plan and
        // uncertainty steps.
        const PlanInput input =
            MixturePlanInput(form->Snapshot(), {a, WholeMixturePpm - a - w, w}, form->RtNumericUpDn1->Value());
        return ExpectedLine(PlanUncertainty(input, PlanMixture(input), accuracy));
    }
};

TEST_F(UncertaintyView, TheExpectedLineFollowsThePlanOnShowAndItsBudgetOpens)
{
    const QString memoBefore = form->Memo4->toPlainText();
    form->RtIntegerEditGasAPPM->SetValue(2000);
    form->RtIntegerEditH2Oppm->SetValue(10000);
    // Default TAccuracySettings, as no accuracy has been entered yet.
    EXPECT_EQ(Expected(), ExpectedFor(2000, 10000, TAccuracySettings{}));
    // The plan aims with the bubbler's saturation, water's enhancement and
    // gas A's purity, against the dry gas B: what is expected is what was asked.
    EXPECT_EQ(Expected().rfind("Expected: 2 000 ± ", 0), 0u) << Expected();
    EXPECT_NE(Expected().find(" ppm A, 10 000 ± "), std::string::npos) << Expected();
    // The plan report in Memo4 is rewritten, but the expected line is kept out of it.
    EXPECT_NE(form->Memo4->toPlainText(), memoBefore);
    EXPECT_EQ(form->Memo4->toPlainText().indexOf("Expected"), -1) << "the plan report stays as it is";

    // Adopting the plan with Dilution must leave the line unchanged once SyncWithMixer has run.
    QTest::mouseClick(form->ButtonDilution, Qt::LeftButton);
    SyncWithMixer();
    EXPECT_EQ(Expected(), ExpectedFor(2000, 10000, TAccuracySettings{})) << "the adopted plan keeps its line";

    QTest::mouseClick(form->PlanUncertaintyBar->ButtonBudget, Qt::LeftButton);
    QDialog* budget = form->PlanUncertaintyBar->BudgetWindow();
    ASSERT_NE(budget, nullptr);
    auto* table = budget->findChild<QTableWidget*>();
    ASSERT_NE(table, nullptr);
    const TMixtureUncertainty& shown = *form->PlanUncertaintyBar->Shown();
    ASSERT_FALSE(shown.Corrections.empty());
    // One row per correction and per budget line, plus two. Corrections come first, so the first
    // budget line sits at row Corrections.size(): with 2 corrections and 5 budget lines the table
    // has 9 rows and the first budget input is in row 2.
    EXPECT_EQ(table->rowCount(), static_cast<int>(shown.Corrections.size() + shown.Budget.size()) + 2);
    EXPECT_EQ(table->item(0, 0)->text().toStdString(),
              "Correction: " + shown.Corrections.front().Input + " (compensated)");
    EXPECT_EQ(table->item(static_cast<int>(shown.Corrections.size()), 0)->text().toStdString(),
              shown.Budget.front().Input);
    budget->close();
}

TEST_F(UncertaintyView, TheAccuracyEnteredIsRememberedAndUsed)
{
    form->RtIntegerEditGasAPPM->SetValue(2000);
    const std::string before = Expected();
    // A change in the accuracy group is remembered at once and already changes the expected line.
    form->GroupBoxAccuracy->ControllerA.FullScale->setValue(0.5);
    TAccuracySettings entered;
    entered.ControllerA.FullScalePercent = 0.5;
    EXPECT_EQ(LoadRememberedAccuracy(), entered);
    EXPECT_EQ(Expected(), ExpectedFor(2000, 0, entered));
    EXPECT_NE(Expected(), before);

    // A repeatability the accuracy already covers leaves the budget.
    QComboBox* repeatability = form->GroupBoxAccuracy->ControllerA.RepeatabilityStatedAs;
    // The combo entry maps to TStatedAs::Included, and the "MFC A repeatability" line must then be
    // gone from the shown budget.
    repeatability->setCurrentIndex(repeatability->findText(QStringLiteral("included in the accuracy")));
    entered.ControllerA.RepeatabilityStatedAs = TStatedAs::Included;
    EXPECT_EQ(LoadRememberedAccuracy(), entered);
    EXPECT_EQ(Expected(), ExpectedFor(2000, 0, entered));
    const auto& budget = form->PlanUncertaintyBar->Shown()->Budget;
    EXPECT_TRUE(std::none_of(budget.begin(), budget.end(),
                             [](const TBudgetLine& line) { return line.Input == "MFC A repeatability"; }));

    // The next start shows what was entered.
    EndProgram();
    // The rebuilt window loads the remembered settings; the line after it stores the defaults
    // again so later tests start from them.
    MakeForm();
    EXPECT_EQ(form->GroupBoxAccuracy->Settings(), entered);
    RememberAccuracy(TAccuracySettings{});
}

TEST_F(UncertaintyView, TheRunReportIsSavedAsAPdf)
{
    form->RtIntegerEditGasAPPM->SetValue(2000);
    form->RtNumericUpDn1->SetValue(1.0);
    QTest::mouseClick(form->ButtonDilution, Qt::LeftButton);
    SyncWithMixer();
    RunDilution(0.002286 * 6, 6.0);
    // Totalizer B is started six minutes before the clock's elapsed time and the data is stored,
    // so the report has a produced row; the check for "no rows to average" depends on it.
    MixerTestAccess::StartTotalizer(Mixer(), 'B', clock.Elapsed() - 6 * OneMinute);
    MixerTestAccess::StoreData(Mixer());

    const std::string path = (folder / "report.pdf").string();
    // The answer the save dialog will give is queued before the click.
    dialogs.SaveAnswers.push_back(path);
    QTest::mouseClick(form->ButtonRunReport, Qt::LeftButton);
    ASSERT_EQ(dialogs.SaveDialogs.size(), 1u);
    EXPECT_EQ(dialogs.SaveDialogs[0].DefaultExt, "pdf");
    EXPECT_TRUE(dialogs.Errors.empty());

    QProcess text;
    // pdftotext with "-" writes the text to standard output; simplified() collapses whitespace so
    // phrases broken over lines still match.
    text.start(QStringLiteral("pdftotext"), {QString::fromStdString(path), QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString pdf = QString::fromUtf8(text.readAllStandardOutput()).simplified();
    for (const char* expected : {"Run report", "Fake port for testing", "A (constant) in B", "Expected: 2 000 ± ",
                                 "Produced", "Plot"})
        EXPECT_TRUE(pdf.contains(QString::fromUtf8(expected))) << expected << "\nin: " << pdf.toStdString();
    EXPECT_FALSE(pdf.contains(QStringLiteral("no rows to average"))) << pdf.toStdString();

    // A path inside a folder that does not exist must make the save fail with exactly one error,
    // starting with the quoted message.
    dialogs.SaveAnswers.push_back((folder / "missing" / "report.pdf").string());
    QTest::mouseClick(form->ButtonRunReport, Qt::LeftButton);
    ASSERT_EQ(dialogs.Errors.size(), 1u);
    EXPECT_EQ(dialogs.Errors[0].rfind("Could not write the run report to ", 0), 0u);
}

}  // namespace
}  // namespace gasmixer::test
