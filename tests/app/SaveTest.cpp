/*
 * Checks how the record table reaches disk: the CSV layout of header, separator line and rows,
 * what a ;-delimited CSV reader gets back, and how failed, delayed, dialog-driven and automatic
 * saves report and leave files. Saves complete off the caller's path, so each test calls
 * FinishSaves before reading files, the memo or the dialogs. Some tests swap the fixture's
 * writeFile hook to fail, throw or wait, and set it back to nullptr afterwards. Fault and
 * FileSizeLimit arrange and undo the failure cases one at a time.
 */
#include "RecordsFixture.h"
#include "mixer/MixerTestAccess.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTableView>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <functional>
#include <future>
#include <stdexcept>

namespace gasmixer::test {
namespace {

namespace fs = std::filesystem;

using SaveTest = RecordsTest;

// Keeps the last two lines, or all of them when there are fewer: {"a","b","c"} gives {"b","c"}. In
// the memo these are a blank line and the save's outcome.
std::vector<std::string> LastTwo(const std::vector<std::string>& lines)
{
    if (lines.size() < 2) return lines;
    return std::vector<std::string>(lines.end() - 2, lines.end());
}

TEST_F(SaveTest, ATableSavedBeforeAnyStoreEndsWithTheHeaderAndTheResetRow)
{
    // The plan text given with \n comes out with \r\n, like every line of the file. With no stored
    // row, the table is the column header and one Reset row.
    MixerTestAccess::ForcePlanText(Mixer(), "Plan\n");
    form->Save(folder / "t.csv");
    FinishSaves();

    const std::string file = ReadAll(folder / "t.csv");
    const std::string expectedStart = "Data starts after *** line\r\nPlan\r\n\r\n*********\r\nTime;Mode;Method;\"Gas A (g)\";";
    EXPECT_EQ(file.substr(0, expectedStart.size()), expectedStart);
    const std::string expectedEnd = "log10(pA);log10(pB);log10(pH2O)\r\n;Reset;;;;;;;;;;;;;;;;;;\r\n";
    ASSERT_GE(file.size(), expectedEnd.size());
    EXPECT_EQ(file.substr(file.size() - expectedEnd.size()), expectedEnd);
    EXPECT_EQ(LastTwo(Lines(form->MemoDevFeedback->toPlainText())),
              (std::vector<std::string>{"", "Saving succeeded"}));
}

TEST_F(SaveTest, ASpreadsheetReaderGetsBackTheGridLessItsBlanks)
{
    // Two rows are stored after a dilution. Then one Method cell gets quotes, a semicolon and º,
    // and Memo4 gets quotes and semicolons as well.
    RunDilution(0.000048, 1.234567);
    MixerTestAccess::StoreData(Mixer());
    MixerTestAccess::StoreData(Mixer());
    const int method = ColumnIdOf(MixerTestAccess::ColumnInfo(Mixer()), "Method");
    MixerTestAccess::WriteCell(Mixer(), method, 2, "gas \"A; B\" mix \u00baC");
    form->Memo4->setPlainText(QStringLiteral("Gas \"A\"; gas B\n  indented; \"quoted\"\n"));
    const fs::path saved = folder / "t.csv";
    form->Save(saved);
    FinishSaves();

    // Everything after the separator line, read as a spreadsheet would.
    const char* script =
        "import csv, io, json, sys\n"
        "text = open(sys.argv[1], encoding='latin-1', newline='').read()\n"
        "table = text.split('\\r\\n*********\\r\\n', 1)[1]\n"
        "print(json.dumps(list(csv.reader(io.StringIO(table, newline=''), delimiter=';'))))\n";
    QProcess python;
    // python3 -c runs the script with the saved path as sys.argv[1] and prints the rows as a JSON
    // list of lists. The script decodes Latin-1, so the grid's º comes back equal only if the file
    // holds it as that single byte.
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(script), QString::fromStdString(saved)});
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(python.readAllStandardOutput()).array();

    // One JSON row per grid row, header included, and one cell per column.
    ASSERT_EQ(rows.size(), MixerTestAccess::RecordGrid(Mixer()).RowCount());
    for (int row = 0; row < MixerTestAccess::RecordGrid(Mixer()).RowCount(); ++row) {
        const QJsonArray cells = rows[row].toArray();
        ASSERT_EQ(cells.size(), MixerTestAccess::RecordGrid(Mixer()).ColCount()) << "row " << row;
        for (int col = 0; col < MixerTestAccess::RecordGrid(Mixer()).ColCount(); ++col) {
            std::string expected = MixerTestAccess::RecordGrid(Mixer()).Cell(col, row);
            // Rows after the header come back with every space removed, so the expectation drops
            // them too. Row 0 keeps its spaces.
            if (row > 0) std::erase(expected, ' ');
            EXPECT_EQ(cells[col].toString().toStdString(), expected) << "row " << row << " col " << col;
        }
    }
    // The semicolon stays inside the cell and the quotes come back. A ;-delimited reader only
    // gives that when the field was written quoted, with its inner quotes doubled.
    EXPECT_EQ(rows[2].toArray()[method].toString().toStdString(), "gas\"A;B\"mix\u00baC");
}

// One way for a save to fail, and how it is mended afterwards.
struct Fault {
    const char* name;
    std::function<fs::path(const fs::path& folder, TForm1& form)> arrange;  // the path to save to
    // Undoes what arrange set up. It is called after the failed save's snapshot and before the
    // retry.
    std::function<void(const fs::path& folder, TForm1& form)> mend;
};

// Writes beyond this size are refused by the kernel while it is in force.
class FileSizeLimit {
public:
    // Saves the current limit and SIGXFSZ disposition, ignores SIGXFSZ, and lowers only the soft
    // limit. With the signal ignored, an oversized write fails with EFBIG instead of ending the
    // process.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the limit before the handler, so there is no moment with the limit still low and
    // SIGXFSZ back at its default.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    // Not copyable, so the saved values are restored exactly once.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST_F(SaveTest, AFailedSaveLeavesTheOldFileAndTheRowsAndTheNextSaveWorks)
{
    // Held outside the lambdas so the file-size case's arrange can create the limit and its mend
    // can drop it across the save.
    std::unique_ptr<FileSizeLimit> sizeLimit;
    const std::vector<Fault> faults{
        {"missing folder", [](const fs::path& f, TForm1&) { return f / "gone" / "t.csv"; },
         [](const fs::path& f, TForm1&) { fs::create_directory(f / "gone"); }},
        {"folder as target",
         [](const fs::path& f, TForm1&) {
             fs::remove(f / "t.csv");
             // t.csv becomes a directory with a file inside, so the target names a non-empty
             // directory that a file cannot replace.
             fs::create_directory(f / "t.csv");
             std::ofstream(f / "t.csv" / "inside") << "kept";
             return f / "t.csv";
         },
         [](const fs::path& f, TForm1&) { fs::remove_all(f / "t.csv"); }},
        {"file size limit",
         [&sizeLimit](const fs::path& f, TForm1&) {
             // 64 bytes is less than the file's first line plus its long column header, so the
             // write cannot complete.
             sizeLimit = std::make_unique<FileSizeLimit>(64);
             return f / "t.csv";
         },
         [&sizeLimit](const fs::path&, TForm1&) { sizeLimit.reset(); }},
        {"read-only folder",
         [this](const fs::path& f, TForm1&) {
             // Fails without touching the disk, giving strerror's message for EROFS.
             writeFile = [](const std::string&, const ContentProducer&) {
                 return WriteOutcome{false, std::strerror(EROFS)};
             };
             return f / "t.csv";
         },
         [this](const fs::path&, TForm1&) { writeFile = nullptr; }},
    };

    RunDilution(0.1, 1.0);
    MixerTestAccess::StoreData(Mixer());
    MixerTestAccess::StoreData(Mixer());
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        // Each fault starts from a folder holding only the good old file, with the row count taken
        // before the save.
        const std::vector<fs::path> leftovers(fs::directory_iterator(folder), fs::directory_iterator{});
        for (const fs::path& leftover : leftovers) fs::remove_all(leftover);
        std::ofstream(folder / "t.csv", std::ios::binary) << "the good old file\r\n";
        const int rows = MixerTestAccess::RecordGrid(Mixer()).RowCount();

        const fs::path target = fault.arrange(folder, *form);
        // The snapshot is taken after arrange, so what the fault itself created is part of before,
        // and the save must add or change nothing.
        const auto before = Snapshot();
        form->Save(target);
        FinishSaves();
        const auto after = Snapshot();
        // Mending comes after the second snapshot, so its own changes are not compared.
        fault.mend(folder, *form);

        EXPECT_EQ(LastTwo(Lines(form->MemoDevFeedback->toPlainText())),
                  (std::vector<std::string>{"", "Saving failed"}));
        EXPECT_EQ(after, before) << "old file untouched, no temporary file left";
        EXPECT_EQ(MixerTestAccess::RecordGrid(Mixer()).RowCount(), rows);
        EXPECT_EQ(Cell("Mode", rows - 1), "Dilution");
        // A failed save is reported in the memo only, with no error box.
        EXPECT_TRUE(dialogs.Errors.empty());

        // After mending, saving to the same target must succeed.
        form->Save(target);
        FinishSaves();
        EXPECT_EQ(LastMemoLine(), "Saving succeeded");
        EXPECT_TRUE(ReadAll(target).starts_with("Data starts after *** line\r\n"));
    }
}

TEST_F(SaveTest, TheTableIsWrittenAsItWasAskedWhileTheRunGoesOn)
{
    RunDilution(0.1, 1.0);
    MixerTestAccess::StoreData(Mixer());
    std::promise<void> release;
    // A shared_future is used because the hook is stored in a std::function, which needs a
    // copyable capture that a plain std::future is not.
    const std::shared_future<void> released = release.get_future().share();
    writeFile = [released](const std::string& path, const ContentProducer& content) {
        released.wait();
        return WriteFileAtomically(path, content);
    };
    form->MemoDevFeedback->clear();
    form->Save(folder / "t.csv");
    // The row count is read right after asking. The two stores that follow must not reach the
    // file.
    const int rowsAsked = MixerTestAccess::RecordGrid(Mixer()).RowCount();
    MixerTestAccess::StoreData(Mixer());
    MixerTestAccess::StoreData(Mixer());
    EXPECT_EQ(form->MemoDevFeedback->toPlainText().indexOf(QStringLiteral("Saving")), -1) << "the disk holds it";

    release.set_value();
    FinishSaves();
    EXPECT_EQ(LastMemoLine(), "Saving succeeded");
    const std::string file = ReadAll(folder / "t.csv");
    // 11 is the length of "*********\r\n", nine stars and CRLF. Each table row ends in \r\n, so
    // counting '\n' counts rows, header included.
    const std::string table = file.substr(file.find("*********\r\n") + 11);
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), rowsAsked)
        << "the rows stored after the asking are not in it";
}

TEST_F(SaveTest, ARightClickOffersADatedNameInTheProgramFolder)
{
    form->StringGrid1MouseDown(Qt::LeftButton);
    EXPECT_TRUE(dialogs.SaveDialogs.empty()) << "only the right button saves";

    // A right press at (10,10) in the grid's viewport opens the save dialog. With no queued
    // answer, it is cancelled.
    QTest::mousePress(form->StringGrid1->viewport(), Qt::RightButton, {}, QPoint(10, 10));
    FinishSaves();
    ASSERT_EQ(dialogs.SaveDialogs.size(), 1u);
    const SaveDialogSettings& asked = dialogs.SaveDialogs[0];
    // The suggested name is the fixture clock's time, with '_' in place of ':'.
    EXPECT_EQ(asked.FileName, "2024-05-14 09_30");
    EXPECT_EQ(asked.InitialDir, QCoreApplication::applicationDirPath().toStdString());
    EXPECT_EQ(asked.Filter, "Comma separated file (*.csv);;Text file (*.txt)");
    EXPECT_EQ(asked.DefaultExt, "csv");
    EXPECT_TRUE(Snapshot().empty()) << "cancelled: nothing written";
    EXPECT_EQ(LastMemoLine().find("Saving"), std::string::npos);

    // The queued answer is taken by the next dialog as the chosen path.
    dialogs.SaveAnswers.push_back((folder / "chosen.csv").string());
    QTest::mousePress(form->StringGrid1->viewport(), Qt::RightButton, {}, QPoint(10, 10));
    FinishSaves();
    EXPECT_TRUE(ReadAll(folder / "chosen.csv").starts_with("Data starts after *** line\r\n"));
    EXPECT_EQ(LastMemoLine(), "Saving succeeded");
}

TEST_F(SaveTest, ARightClickNeverReplacesAFile)
{
    // The chosen path already exists, and the right-click save must refuse it rather than replace
    // it.
    std::ofstream(folder / "chosen.csv") << "keep";
    form->MemoDevFeedback->clear();
    dialogs.SaveAnswers.push_back((folder / "chosen.csv").string());
    QTest::mousePress(form->StringGrid1->viewport(), Qt::RightButton, {}, QPoint(10, 10));
    FinishSaves();

    EXPECT_EQ(dialogs.Errors, (std::vector<std::string>{"File already exists. Cannot overwrite."}));
    EXPECT_EQ(ReadAll(folder / "chosen.csv"), "keep");
    EXPECT_EQ(form->MemoDevFeedback->toPlainText(), QString());
}

// Autosave writes into the working folder; the test moves there and back.
TEST_F(SaveTest, AutosaveNamesTheFileFromThePrefixAndTheTime)
{
    const WorkingFolder here(folder);
    EXPECT_EQ(form->Label17->text(), "Last autosave: never");
    struct Case {
        const char* prefix;
        const char* file;
    };
    // An empty prefix still gives a name, now starting with the space before "autosave".
    for (const Case c : {Case{"Filename", "Filename autosave 05-14 09_30.CSV"},
                         Case{"", " autosave 05-14 09_30.CSV"}}) {
        form->EditAutosaveFilename->setText(QString::fromUtf8(c.prefix));
        Mixer().Autosave();
        FinishSaves();
        EXPECT_TRUE(fs::is_regular_file(folder / c.file)) << c.file;
    }
    // LastAutosaveTime is the clock's elapsed time, and the label shows it as month-day and time.
    EXPECT_EQ(Mixer().Snapshot().LastAutosaveTime, clock.Elapsed());
    EXPECT_EQ(form->Label17->text(), "Last autosave: 05-14 09:30");
}

TEST_F(SaveTest, AFailedAutosaveWriteStillCountsAsAnAutosave)
{
    const WorkingFolder here(folder);
    // The prefix names a folder that does not exist under the working folder, so the write fails.
    // The label and LastAutosaveTime still move to the time one hour on.
    form->EditAutosaveFilename->setText(QStringLiteral("no such folder/run"));
    clock.Advance(OneHour);
    Mixer().Autosave();
    FinishSaves();
    EXPECT_EQ(LastMemoLine(), "Saving failed");
    EXPECT_EQ(form->Label17->text(), "Last autosave: 05-14 10:30");
    EXPECT_EQ(Mixer().Snapshot().LastAutosaveTime, clock.Elapsed());
}

TEST_F(SaveTest, AnErrorEscapingTheAutosaveIsRetriedAtTheNextTick)
{
    // The throw escapes the write instead of returning an outcome. The label reports the failure,
    // LastAutosaveTime stays unset so the next tick tries again, and no error box appears.
    writeFile = [](const std::string&, const ContentProducer&) -> WriteOutcome {
        throw std::runtime_error("out of memory");
    };
    Mixer().Autosave();
    FinishSaves();
    EXPECT_EQ(form->Label17->text(), "Autosave failed: 05-14 09:30");
    EXPECT_FALSE(Mixer().Snapshot().LastAutosaveTime) << "none yet";
    EXPECT_TRUE(dialogs.Errors.empty());
}

}  // namespace
}  // namespace gasmixer::test
