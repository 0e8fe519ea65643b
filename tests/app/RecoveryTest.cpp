// The table of a run that ended without a save comes back at the next start.
#include "RecordsFixture.h"

#include "records/JournalFolder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

namespace gasmixer::test {
namespace {

namespace fs = std::filesystem;

// Fixture that ends and restarts the window within one test. The scratch and state folders stay,
// so a journal left by one start is seen by the next.
class RecoveryTest : public RecordsTest {
protected:
    // The journals the mixer's folder holds now.
    std::vector<JournalFile> Journals() const { return ListJournals(journalFolder); }

    // A new start of the window, whose questions get the scripted answers.
    void Restart()
    {
        EndProgram();
        // Cleared so that each start's questions and dialogs are counted alone.
        dialogs.Clear();
        MakeForm();
        // Lets the start-up offer of an unsaved run run before the checks; FinishSaves then waits
        // for any save it began.
        QApplication::processEvents();
        FinishSaves();
    }

    // A run of the core that stores rows of two plans, is killed with
    // SIGKILL, and leaves what a save just before would have written.
    // Spawned, not forked: a fork from a process that runs threads is more
    // than the thread sanitizer follows.
    int KilledRun(const fs::path& reference)
    {
        int out[2];
        // Both ends close on exec, but the dup2 below gives the child a copy of the write end as
        // its stdout, and that copy does not close on exec.
        EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        // Path of the child program, set at build time.
        std::string program = GASMIXER_CRASH_CHILD_PATH;
        std::string folderArgument = journalFolder;
        std::string referenceArgument = reference.string();
        // posix_spawn wants non-const char*, so argv points into these strings, which live until
        // the spawn returns.
        char* argv[] = {program.data(), folderArgument.data(), referenceArgument.data(), nullptr};
        pid_t child = 0;
        // Passing environ hands the child XDG_STATE_HOME and the rest of the test's environment.
        EXPECT_EQ(::posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ), 0);
        ::posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        std::string said;
        // Reads byte by byte up to the first newline or end of file, for example "ready 14".
        for (char c = 0; ::read(out[0], &c, 1) == 1 && c != '\n';) said += c;
        ::close(out[0]);
        ::kill(child, SIGKILL);
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        // The child must die from the kill, not exit by itself.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        EXPECT_TRUE(said.starts_with("ready ")) << said;
        // The text after "ready " (6 characters) is the row count; "ready 14" gives 14, and
        // anything else gives 0.
        return said.starts_with("ready ") ? std::stoi(said.substr(6)) : 0;
    }

    // Rows stored by this window's own run, then the window closed.
    void RunOfThisWindow(int rows, bool saveFirst)
    {
        RunDilution(0.1, 1.0);
        for (int i = 0; i < rows; ++i) {
            // With saveFirst, the save comes before the second store, so for rows = 3 two rows lie
            // beyond the save.
            if (i == 1 && saveFirst) {
                form->Save(folder / "saved.csv");
                FinishSaves();
            }
            MixerTestAccess::StoreData(Mixer());
            clock.Advance(OneSecond);
        }
    }
};

TEST_F(RecoveryTest, AKilledRunIsOfferedAtTheNextStartAndSavedAsItWouldHaveBeen)
{
    const fs::path reference = folder / "reference.csv";
    const int rows = KilledRun(reference);
    // Enough rows that a partial recovery would show.
    ASSERT_GT(rows, 10);

    dialogs.Answers = {true};
    // Yes to the question, then this path to the save dialog.
    dialogs.SaveAnswers = {(folder / "recovered.csv").string()};
    Restart();

    ASSERT_EQ(dialogs.Questions.size(), 1u);
    EXPECT_EQ(dialogs.Questions[0].Text, "The run of 2026-12-11 09:30 ended without saving its table (" +
                                             std::to_string(rows) + " rows). Save it now?");
    ASSERT_EQ(dialogs.SaveDialogs.size(), 1u);
    EXPECT_EQ(dialogs.SaveDialogs[0].FileName, "2026-12-11 09_30");
    // The saved file must match what the child wrote just before it was killed.
    EXPECT_EQ(ReadAll(folder / "recovered.csv"), ReadAll(reference)) << "plan and rows, byte for byte";
    EXPECT_EQ(LastMemoLine(), "Saving succeeded");

    Restart();
    // A saved run is no longer offered, but its journal is kept, not deleted.
    EXPECT_TRUE(dialogs.Questions.empty()) << "saved: not offered again";
    ASSERT_EQ(Journals().size(), 1u) << "kept";
}

TEST_F(RecoveryTest, NoLeavesTheJournalAndIsNotAskedAgain)
{
    // Closed without any save; no answer is scripted, so the question gets No.
    RunOfThisWindow(3, false);
    Restart();
    ASSERT_EQ(dialogs.Questions.size(), 1u) << "a run closed without a save is offered too";
    EXPECT_EQ(dialogs.Questions[0].Title, "Unsaved run");
    EXPECT_TRUE(dialogs.SaveDialogs.empty());

    Restart();
    EXPECT_TRUE(dialogs.Questions.empty());
    const std::vector<JournalFile> journals = Journals();
    ASSERT_EQ(journals.size(), 1u);
    // The journal is left whole, all three rows in it.
    EXPECT_EQ(journals[0].Rows, 3);
}

TEST_F(RecoveryTest, ACancelledSaveDialogAsksAgainAtTheNextStart)
{
    RunOfThisWindow(2, false);
    dialogs.Answers = {true};
    Restart();
    // Yes opened the save dialog; with no save answer scripted, the dialog is cancelled.
    ASSERT_EQ(dialogs.SaveDialogs.size(), 1u);
    dialogs.Answers = {true};
    Restart();
    EXPECT_EQ(dialogs.Questions.size(), 1u);
}

TEST_F(RecoveryTest, OnlyRowsNoSaveHoldsAreOffered)
{
    struct Case {
        const char* name;
        bool saveAfterTheLastRow;
        std::size_t questions;
    };
    for (const Case c : {Case{"saved after its last row", true, 0}, Case{"rows after its save", false, 1}}) {
        SCOPED_TRACE(c.name);
        // Each case begins with no journals, no saved file and a fresh start.
        fs::remove_all(journalFolder);
        fs::remove(folder / "saved.csv");
        Restart();
        RunOfThisWindow(3, true);
        if (c.saveAfterTheLastRow) {
            form->Save(folder / "last.csv");
            FinishSaves();
            // The file is removed again: what stops the offer is that a save held every row, not
            // that the file still exists.
            fs::remove(folder / "last.csv");
        }
        Restart();
        EXPECT_EQ(dialogs.Questions.size(), c.questions);
    }
}

TEST_F(RecoveryTest, OldJournalsAreRemovedAtStartWithALineEach)
{
    fs::create_directories(journalFolder);
    const fs::path old = fs::path(journalFolder) / "journal 2026-10-01 08_00_00 4242.csv";
    std::ofstream(old, std::ios::binary) << "Time;Mode\r\n09:00:00;Dilution\r\n";
    // Forty days back, past the 30-day limit the memo line names.
    fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(24 * 40));
    const fs::path other = fs::path(journalFolder) / "notes.csv";
    // Just as old, but not named like a journal.
    std::ofstream(other) << "not a journal";
    fs::last_write_time(other, fs::file_time_type::clock::now() - std::chrono::hours(24 * 40));

    Restart();
    EXPECT_FALSE(fs::exists(old));
    // Only files named like journals are removed.
    EXPECT_TRUE(fs::exists(other)) << "only journals";
    EXPECT_TRUE(dialogs.Questions.empty()) << "removed, not offered";
    EXPECT_NE(form->MemoDevFeedback->toPlainText().indexOf(
                  QStringLiteral("Journal journal 2026-10-01 08_00_00 4242.csv removed: older than 30 days")),
              -1);
}

}  // namespace
}  // namespace gasmixer::test
