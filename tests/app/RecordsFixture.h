/*
 * Test fixture that adds a fresh scratch folder for saved files to the window fixture, plus a
 * sibling state folder that XDG_STATE_HOME points at for the length of each test. SetUp has to set
 * the variable and journalFolder before the base SetUp builds the window, so that the window's
 * journal lands in the scratch state folder. TearDown restores the variable and then removes both
 * folders. The helpers put the mixer straight into a running dilution, read grid cells by column
 * caption, read the debug memo's last line and take the folder's contents for comparison.
 */
#pragma once

#include "Form1Fixture.h"
#include "mixer/MixerTestAccess.h"

#include <QPlainTextEdit>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>

namespace gasmixer::test {

// The window with a scratch folder for saved files and a state folder of
// its own, so that journals stay out of the user's.
class RecordsTest : public Form1Test {
protected:
    std::filesystem::path folder;
    std::filesystem::path stateHome;

    void SetUp() override
    {
        // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array and not a
        // string literal.
        char name[] = "/tmp/gm-records-XXXXXX";
        folder = ::mkdtemp(name);
        // An unset variable leaves this empty, so TearDown unsets it instead of setting it to an
        // empty value.
        if (const char* old = std::getenv("XDG_STATE_HOME")) oldStateHome_ = old;
        // The state folder sits beside the scratch folder, not inside it, so Snapshot never sees
        // journals.
        stateHome = folder.string() + "-state";
        UseStateHome(stateHome);
        // Read after UseStateHome, so that it can follow the scratch state home.
        journalFolder = DefaultJournalFolder();
        Form1Test::SetUp();
    }

    void TearDown() override
    {
        // The window goes first, while the scratch state home is still in force; the folders it
        // may write to are removed last.
        Form1Test::TearDown();
        if (oldStateHome_) {
            ::setenv("XDG_STATE_HOME", oldStateHome_->c_str(), 1);
        } else {
            ::unsetenv("XDG_STATE_HOME");
        }
        std::filesystem::remove_all(folder);
        std::filesystem::remove_all(stateHome);
    }

    static void UseStateHome(const std::filesystem::path& path) { ::setenv("XDG_STATE_HOME", path.c_str(), 1); }

    // A running dry plan with the fake equipment (O2 in N2).
    void RunDilution(double gramsA, double gramsB)
    {
        ChooseFakePorts();
        // Mode and method are forced directly, so no button, port or plan is needed.
        MixerTestAccess::ForceMode(Mixer(), TMixerState::Dilution);
        MixerTestAccess::ForceMixingMethod(Mixer(), "A (constant) in B");
        MixerTestAccess::CountGrams(Mixer(), 'A', gramsA);
        MixerTestAccess::CountGrams(Mixer(), 'B', gramsB);
        // B's totalizer starts at the current clock time; later clock advances give the store an
        // elapsed time.
        MixerTestAccess::StartTotalizer(Mixer(), 'B', clock.Elapsed());
    }

    std::string Cell(const char* caption, int row) const
    {
        const TMixer& mixer = Mixer();
        // Finds the column by caption through the mixer's column table, so the check still holds
        // if that table reorders columns.
        return MixerTestAccess::RecordGrid(mixer).Cell(ColumnIdOf(MixerTestAccess::ColumnInfo(mixer), caption), row);
    }

    std::string LastMemoLine() const
    {
        const auto lines = Lines(form->MemoDevFeedback->toPlainText());
        return lines.back();
    }

    static std::string ReadAll(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        // Binary mode keeps CR LF bytes, so the byte-for-byte comparisons see exactly what was
        // written.
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // Every file under the folder with its bytes (folders as "<dir>").
    std::map<std::string, std::string> Snapshot() const
    {
        std::map<std::string, std::string> files;
        // Keys are paths relative to the folder, and the map sorts them, so two snapshots compare
        // regardless of listing order.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            const std::string name = std::filesystem::relative(entry.path(), folder);
            files[name] = entry.is_directory() ? "<dir>" : ReadAll(entry.path());
        }
        return files;
    }

private:
    std::optional<std::string> oldStateHome_;
};

}  // namespace gasmixer::test
