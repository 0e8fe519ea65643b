/*
 * Tests of how stored rows land in the mixer's record grid. A first store fills the reset row that
 * a plan leaves, and later stores append. A failed totalizer read leaves empty numbers. Cells
 * follow the column table. Each stored row is passed to the window's hook and kept in a journal
 * from which the saved file can be rebuilt. A journal folder that cannot be made is reported once
 * in the debug memo.
 */
#include "RecordsFixture.h"

#include "common/TextFormat.h"
#include "controls/RtNumericUpDn.h"
#include "mixer/MixerTestAccess.h"
#include "records/JournalFolder.h"
#include "records/RecordRow.h"

#include <QDir>
#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTableView>

#include <limits>

namespace gasmixer::test {
namespace {

TEST_F(RecordsTest, TheFirstStoreFillsTheResetRowAndLaterOnesAppend)
{
    RunDilution(0.032, 28.0);
    // Row 0 is the header and row 1 is the reset row that RunDilution's plan leaves.
    ASSERT_EQ(MixerTestAccess::RecordGrid(Mixer()).RowCount(), 2);
    ASSERT_EQ(Cell("Mode", 1), "Reset");

    // The fixture clock starts at 09:30:00, so 90 s later the row's time is 09:31:30.
    clock.Advance(90 * OneSecond);
    MixerTestAccess::StoreData(Mixer());
    EXPECT_EQ(MixerTestAccess::RecordGrid(Mixer()).RowCount(), 2)
        << "the start-up row is filled, not appended to";
    EXPECT_EQ(Cell("Time", 1), "09:31:30");
    EXPECT_EQ(Cell("Mode", 1), "Dilution");
    EXPECT_EQ(Cell("Method", 1), "A (constant) in B");
    // Grams are shown with six decimals, grouped by three.
    EXPECT_EQ(Cell("Gas A (g)", 1), "0.032 000");
    EXPECT_EQ(Cell("Gas B (g)", 1), "28.000 000");
    EXPECT_EQ(Cell("H2O (g)", 1), "0.000 000");
    EXPECT_EQ(Cell("H2O ppm", 1), "0 000 000");
    // With no water there is no partial pressure to take a log of, so the cell is left empty.
    EXPECT_EQ(Cell("log10(pH2O)", 1), "");
    // 0.032 g of O2 is 0.001 mol and 28 g of N2 is 1 mol, so A is about 1000 ppm and log10 gives
    // -3.00.
    EXPECT_EQ(Cell("log10(pA)", 1), "-3.00");
    EXPECT_EQ(LastMemoLine(), "Protective B gas grams:1.5 0.000 000");
    EXPECT_EQ(Mixer().Snapshot().LastStoreTime, clock.Elapsed());

    clock.Advance(OneSecond);
    MixerTestAccess::ForceMode(Mixer(), TMixerState::Bypass);
    // After a mode change the store appends below the filled reset row instead of overwriting it.
    MixerTestAccess::StoreData(Mixer());
    ASSERT_EQ(MixerTestAccess::RecordGrid(Mixer()).RowCount(), 3);
    EXPECT_EQ(Cell("Method", 2), "Dry B");
    EXPECT_EQ(Cell("Time", 2), "09:31:31");
    // The view's row 1 is the grid's row 2, the last row here.
    EXPECT_TRUE(form->StringGrid1->selectionModel()->isRowSelected(1, {})) << "the last row is selected";
}

TEST_F(RecordsTest, ARowAfterAPlannerResetGoesBelowIt)
{
    RunDilution(0.1, 1.0);
    MixerTestAccess::StoreData(Mixer());
    // A new calculation appends a fresh reset row with an empty time.
    form->RtNumericUpDn1Click(form->RtNumericUpDn1);  // a new calculation marks the table
    const int resetRow = MixerTestAccess::RecordGrid(Mixer()).RowCount() - 1;
    ASSERT_EQ(Cell("Mode", resetRow), "Reset");
    ASSERT_EQ(Cell("Time", resetRow), "");

    MixerTestAccess::StoreData(Mixer());
    // Unlike the start-up case, this reset row stays and the store goes below it.
    EXPECT_EQ(MixerTestAccess::RecordGrid(Mixer()).RowCount(), resetRow + 2);
    EXPECT_EQ(Cell("Mode", resetRow), "Reset");
    EXPECT_EQ(Cell("Mode", resetRow + 1), "Dilution");
}

TEST_F(RecordsTest, FailedTotalizerReadsStoreTheRowWithEmptyNumbers)
{
    // NaN grams make both totalizer reads fail.
    RunDilution(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN());
    MixerTestAccess::StoreData(Mixer());
    // Two stores: the first fills reset row 1 and the second appends row 2. The clock never moves,
    // so the time stays 09:30:00.
    MixerTestAccess::StoreData(Mixer());

    ASSERT_EQ(MixerTestAccess::RecordGrid(Mixer()).RowCount(), 3);
    EXPECT_EQ(Cell("Time", 2), "09:30:00");
    EXPECT_EQ(Cell("Mode", 2), "Dilution");
    EXPECT_EQ(Cell("Method", 2), "A (constant) in B");
    // Columns 0 to 2 hold time, mode and method; none of the number columns may show any spelling
    // of NaN or infinity.
    for (int col = 3; col < MixerTestAccess::RecordGrid(Mixer()).ColCount(); ++col) {
        const std::string cell = MixerTestAccess::RecordGrid(Mixer()).Cell(col, 2);
        EXPECT_TRUE(cell.find_first_of("naNAiIfF") == std::string::npos) << col << ": " << cell;
    }
    EXPECT_EQ(Cell("Gas A (g)", 2), "");
    EXPECT_EQ(Cell("A ppm", 2), "");
}

// "Clear selected gases?" answered Yes leaves the mixer running: its rows
// keep the compounds of the plan in force, not the emptied selection.
TEST_F(RecordsTest, ClearingTheGasesWhileTheMixerRunsLeavesItsRowsWhole)
{
    ChooseFakePorts();
    // Started through the mixer's own handler, so the plan in force carries real compounds.
    Mixer().ButtonDilutionClick({1000, 0, {}});
    const auto storeRow = [this] {
        MixerTestAccess::CountGrams(Mixer(), 'A', 0.032);
        MixerTestAccess::CountGrams(Mixer(), 'B', 28.0);
        MixerTestAccess::StoreData(Mixer());
        std::vector<std::string> cells;
        const TRecordGrid& grid = MixerTestAccess::RecordGrid(Mixer());
        grid.ReadRow(grid.RowCount() - 1, cells);
        // The time is blanked so that two rows stored at different moments can be compared whole.
        cells[static_cast<std::size_t>(ColumnIdOf(MixerTestAccess::ColumnInfo(Mixer()), "Time"))].clear();
        return cells;
    };
    const std::vector<std::string> before = storeRow();
    ASSERT_EQ(Cell("A ppm", 1), "0 001 000") << "a row of O2 in N2";

    // Going to the Operation tab and back to Setup raises the clear-gases question, and the
    // scripted answer is Yes.
    ClickTab(OperationPage);
    dialogs.Answers = {true};
    ClickTab(SetupPage);
    ASSERT_TRUE(Mixer().Snapshot().GasA.empty() && Mixer().Snapshot().GasB.empty());
    ASSERT_EQ(Mixer().Snapshot().Mode, TMixerState::Dilution);

    // The row stored after the selection was emptied equals the one stored before it.
    EXPECT_EQ(storeRow(), before);
}

TEST_F(RecordsTest, CellsGoWhereTheColumnTableSays)
{
    RunDilution(0.032, 28.0);
    // After the swap, column 4 holds Gas A and column 3 holds Gas B.
    MixerTestAccess::SwapColumns(Mixer(), 3, 4);  // Gas A into column 4
    MixerTestAccess::StoreData(Mixer());
    EXPECT_EQ(MixerTestAccess::RecordGrid(Mixer()).Cell(4, 1), "0.032 000");
    EXPECT_EQ(MixerTestAccess::RecordGrid(Mixer()).Cell(3, 1), "28.000 000");
}

TEST_F(RecordsTest, EachStoredRowIsHandedOn)
{
    std::vector<RecordRow> rows;
    // The hook gets each row as it is stored; the lambda copies it, since the reference may not
    // outlive the call.
    form->RowStoredHook = [&rows](const RecordRow& row) { rows.push_back(row); };
    RunDilution(0.032, 28.0);
    MixerTestAccess::StoreData(Mixer());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].Time(), clock.Now());
    EXPECT_EQ(rows[0].Mode, "Dilution");
    ASSERT_TRUE(rows[0].APpm().has_value());
    // The row holds the number itself; formatted with the grid's pattern, it gives the same text
    // as the cell.
    EXPECT_EQ(FormatFloat("0 000 000", *rows[0].APpm()), Cell("A ppm", 1));
    EXPECT_EQ(rows[0].H2OPpm(), 0.0);
}

TEST_F(RecordsTest, TheJournalHoldsTheTableAsTheSavedFileWritesIt)
{
    RunDilution(0.032, 28.0);
    Mixer().PreviewShown("first plan\n");
    MixerTestAccess::StoreData(Mixer());
    clock.Advance(OneSecond);
    // A second plan and its reset row, after the journal began.
    Mixer().PreviewShown("Plan \"two\"; 20 \u00baC\r\n\n");
    MixerTestAccess::StoreData(Mixer());
    ASSERT_TRUE(MixerTestAccess::Journal(Mixer()));
    // Journal writes happen in the background; wait before reading its file.
    MixerTestAccess::Journal(Mixer())->WaitIdle();
    const std::filesystem::path journalFolder = stateHome / "gasmixer";
    ASSERT_EQ(std::filesystem::path(MixerTestAccess::Journal(Mixer())->Path()).parent_path(), journalFolder);

    const std::filesystem::path saved = folder / "saved.csv";
    form->Save(saved);
    FinishSaves();
    const std::optional<RecoveredTable> recovered = RecoverTable(MixerTestAccess::Journal(Mixer())->Path());
    ASSERT_TRUE(recovered);
    // The table rebuilt from the journal equals the saved file byte for byte.
    EXPECT_EQ(recovered->File, ReadAll(saved));
    // Three rows: the filled first reset row, the second plan's reset row and the second store.
    EXPECT_EQ(recovered->Rows, 3);
}

TEST_F(RecordsTest, AJournalFolderThatCannotBeMadeIsReportedOnceAndStoringGoesOn)
{
    // A plain file where the journal folder's parent should be, so that making the folder fails.
    std::ofstream(folder / "not a folder") << "x";
    EndProgram();
    journalFolder = (folder / "not a folder" / "gasmixer").string();
    MakeForm();
    RunDilution(0.1, 1.0);
    for (int i = 0; i < 3; ++i) {
        MixerTestAccess::StoreData(Mixer());
        MixerTestAccess::Journal(Mixer())->WaitIdle();
        // Lets the queued failure reports reach the memo before the next store.
        QApplication::processEvents();
    }
    // Header, filled reset row and two appended rows: storing went on without a journal.
    EXPECT_EQ(MixerTestAccess::RecordGrid(Mixer()).RowCount(), 4);
    int reports = 0;
    for (const std::string& line : Lines(form->MemoDevFeedback->toPlainText())) {
        if (line.starts_with("Record journal not kept")) ++reports;
    }
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(dialogs.Errors.empty());
}

// Not a check: the Made mixture tab after a few stores, for a person to look
// at. Runs only when GASMIXER_SCREENSHOT_DIR names a folder.
TEST_F(RecordsTest, ScreenshotOfTheMadeMixtureTab)
{
    const QString dir = qEnvironmentVariable("GASMIXER_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "set GASMIXER_SCREENSHOT_DIR to take screenshots";
    ASSERT_TRUE(QDir().mkpath(dir));
    form->setGeometry(form->screen()->availableGeometry());
    RunDilution(0.0, 0.0);
    // Twelve stores one second apart, with both totalizers counting up by a fixed amount each
    // time.
    for (int i = 0; i < 12; ++i) {
        MixerTestAccess::CountGrams(Mixer(), 'A', Mixer().Snapshot().TotalizerA.Value + 0.00021);
        MixerTestAccess::CountGrams(Mixer(), 'B', Mixer().Snapshot().TotalizerB.Value + 0.0712);
        clock.Advance(OneSecond);
        MixerTestAccess::StoreData(Mixer());
    }
    form->PageControl1->SetActivePageIndex(2);
    QApplication::processEvents();
    EXPECT_TRUE(form->grab().save(QDir(dir).filePath(QStringLiteral("made-mixture.png"))));
}

}  // namespace
}  // namespace gasmixer::test
