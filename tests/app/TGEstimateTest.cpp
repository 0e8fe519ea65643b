/*
 * Drives the window's trace-gas estimate (UpdateTGMix) from stored records and the two flow edits,
 * then checks the lines one refresh adds to the device log and the six label texts. Record writes
 * each row into both the mixer's table and the window's grid, so the mixer and the window hold the
 * same rows. Update clears the log first, so each check sees only what that refresh wrote. The
 * tests expect an estimate only once three records exist, the old labels to stay when the refresh
 * logs an exception, and Unknown again when both flows are zero.
 */
#include "Form1Fixture.h"

#include "controls/RtIntegerEdit.h"
#include "mixer/MixerTestAccess.h"

#include <QLabel>
#include <QPlainTextEdit>

#include <array>
#include <string>
#include <utility>

namespace gasmixer::test {
namespace {

using LogLines = std::vector<std::string>;
using LabelTexts = std::array<std::string, 6>;

class TGEstimateTest : public Form1Test {
protected:
    // Writes a stored record's time and ppm cells into the given data row,
    // of the mixer's table and of the window's copy.
    void Record(int row, const char* aPpm, const char* bPpm, const char* h2oPpm)
    {
        // The time is built from the row number, so row 3 gets "09:30:03".
        const std::pair<const char*, std::string> cells[] = {{"Time", "09:30:0" + std::to_string(row)},
                                                             {"Mode", "Dilution"},
                                                             {"A ppm", aPpm},
                                                             {"B ppm", bPpm},
                                                             {"H2O ppm", h2oPpm}};
        for (const auto& [caption, text] : cells) {
            MixerTestAccess::WriteCell(Mixer(), Column(caption), row, text);
            while (form->RecordGrid.RowCount() <= row) form->RecordGrid.AddRow();
            form->RecordGrid.SetCell(Column(caption), row, text);
        }
    }

    // Three records whose A ppm rise by 5 each; row 3, the last, is the one the first test expects
    // echoed as the source.
    void ThreeRecords()
    {
        Record(1, "0 000 150", "0 989 850", "0 010 000");
        Record(2, "0 000 155", "0 989 845", "0 010 000");
        Record(3, "0 000 160", "0 989 840", "0 010 000");
    }

    // The first argument goes to RtIntegerEdit3 and the second to RtIntegerEdit4.
    void Flows(int protectiveGas, int mixture)
    {
        form->RtIntegerEdit3->SetValue(protectiveGas);
        form->RtIntegerEdit4->SetValue(mixture);
    }

    // The lines one refresh adds to the device log.
    LogLines Update()
    {
        form->MemoDevFeedback->clear();
        form->UpdateTGMix();
        const LogLines lines = Lines(form->MemoDevFeedback->toPlainText());
        // An empty log splits into one empty line, which is returned as no lines, so a refresh
        // that wrote nothing compares equal to an empty list.
        return lines == LogLines{""} ? LogLines{} : lines;
    }

    LabelTexts Labels() const
    {
        LabelTexts texts;
        // The order matches unknown and example: ppm, then log, for A, B and H2O.
        const QLabel* labels[] = {form->LabelTGAppm, form->LabelTGAlog,   form->LabelTGBppm,
                                  form->LabelTGBlog, form->LabelTGH2Oppm, form->LabelTGH2Olog};
        for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = labels[i]->text().toStdString();
        return texts;
    }

    int Column(const char* caption) const { return ColumnIdOf(form->ColumnInfo, caption); }

    const LabelTexts unknown{"Unknown", "Unknown", "Unknown", "Unknown", "Unknown", "Unknown"};
    // These fit the last record at flows 300 and 100: A 160 and H2O 10 000 scaled by 100 / (300 +
    // 100) give 40 and 2 500, B shows 1 000 000 − 40 = 999 960, and each log is log10(ppm / 1e6)
    // to one place, e.g. log10(40e-6) ≈ −4.4.
    const LabelTexts example{"0 000 040", "-4.4", "0 999 960", "0.0", "0 002 500", "-2.6"};
};

TEST_F(TGEstimateTest, ShowsTheLastRecordDilutedByTheProtectiveGas)
{
    ThreeRecords();
    Flows(300, 100);

    // Only the last record's ppm are echoed as the source, not an average of the three.
    EXPECT_EQ(Update(), (LogLines{"TG calculations start", "A source ppm   : 0 000 160",
                               "B source ppm   : 0 989 840", "H2O source ppm : 0 010 000",
                               "TG calculations end"}));
    EXPECT_EQ(Labels(), example);
}

TEST_F(TGEstimateTest, NothingUntilThreeRecordsAreStored)
{
    Flows(300, 100);
    Record(1, "0 000 150", "0 989 850", "0 010 000");
    Record(2, "0 000 155", "0 989 845", "0 010 000");

    // Two records: the refresh stops after its start line and every label stays Unknown.
    EXPECT_EQ(Update(), LogLines{"TG calculations start"});
    EXPECT_EQ(Labels(), unknown);
}

TEST_F(TGEstimateTest, ANewPlanLeavesTheLabelsAsTheyWereUntilTheNextRecord)
{
    ThreeRecords();
    Flows(300, 100);
    Update();

    // The refresh after this preview logs an exception, and the labels keep the values of the
    // earlier refresh.
    form->RtIntegerEditGasAPPM->SetValue(300);  // a preview ends the table with "Reset"
    ASSERT_EQ(form->RecordGrid.Cell(Column("Mode"), form->RecordGrid.RowCount() - 1), "Reset");
    EXPECT_EQ(Update(), (LogLines{"TG calculations start", "TG calculations exception"}));
    EXPECT_EQ(Labels(), example);

    // Filling the Reset row with a record brings the estimate back: 300 × 100 / 400 = 75.
    Record(form->RecordGrid.RowCount() - 1, "0 000 300", "0 989 700", "0 010 000");
    Update();
    EXPECT_EQ(Labels()[0], "0 000 075");
}

TEST_F(TGEstimateTest, NoMixtureFlowIsAnExceptionAndNoFlowsAtAllUnknown)
{
    ThreeRecords();
    Flows(300, 100);
    Update();

    // With no mixture flow the refresh logs an exception and keeps the labels; with both flows at
    // zero it logs only its start and the labels fall back to Unknown.
    Flows(300, 0);
    EXPECT_EQ(Update().back(), "TG calculations exception");
    EXPECT_EQ(Labels(), example);

    Flows(0, 0);
    EXPECT_EQ(Update(), LogLines{"TG calculations start"});
    EXPECT_EQ(Labels(), unknown);
}

}  // namespace
}  // namespace gasmixer::test
