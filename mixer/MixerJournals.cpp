/*
 * Cleans up and reports what earlier runs left in the journal folder, and acts on the operator's
 * answers about them. LookAfterJournals deletes the journals the removal rules pick and offers the
 * unsaved ones, and the equipment checks report mixers left open and make them safe or forget
 * them. RecoverRun and DeclineRun mark a journal by its fate. The two look-after methods do
 * nothing when no journal folder is set.
 */
#include "mixer/Mixer.h"

#include "mixer/SafeState.h"
#include "records/JournalFolder.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

namespace gasmixer {

void TMixer::LookAfterJournals()
{
    if (services_.journalFolder.empty()) return;
    const std::vector<JournalFile> journals = ListJournals(services_.journalFolder);
    std::vector<std::string> removed;
    for (const JournalRemoval& removal : JournalsToRemove(journals)) {
        const std::string name = std::filesystem::path(removal.Path).filename().string();
        std::error_code error;
        std::filesystem::remove(removal.Path, error);
        // A journal that could not be deleted is reported and left out of removed, so it may still
        // be offered below.
        if (error) {
            view_.Tell(told::DevFeedback{"Journal " + name + " not removed: " + error.message()});
            continue;
        }
        view_.Tell(told::DevFeedback{"Journal " + name + " removed: " + removal.Why});
        removed.push_back(removal.Path);
    }
    for (const JournalFile& journal : journals) {
        const bool gone = std::find(removed.begin(), removed.end(), journal.Path) != removed.end();
        // Offered only when no process holds it, it is marked unsaved, and it was not just
        // deleted.
        if (journal.InUse || !journal.Unsaved || gone) continue;
        view_.Tell(told::UnsavedRunFound{{journal.Path, JournalRunStart(journal.Name), journal.Rows}});
    }
}

void TMixer::LookAfterUnclosedEquipment()
{
    if (services_.journalFolder.empty()) return;
    for (const OpenEquipment& equipment : UnclosedEquipment(services_.journalFolder)) view_.Tell(told::UncleanEndFound{equipment});
}

void TMixer::MakeEquipmentSafe(const OpenEquipment& equipment)
{
    CloseOutcome outcome;
    outcome.Unconfirmed = MakeSafe(equipment.RelayPort, equipment.MfcPort, {services_.monotonic, services_.sleep},
                                   [this](const std::vector<std::string>& pending) { TellPending(pending); });
    // The record of the open equipment is deleted only once the mixer is confirmed safe; otherwise
    // it stays in the folder.
    if (outcome.Safe()) ForgetUnclosedEquipment(equipment);
    view_.Tell(told::DevFeedback{outcome.Safe() ? "The mixer of the run of " + equipment.Started + " is safe: valves closed, setpoints 0"
                                     : "The mixer of the run of " + equipment.Started + " could not be confirmed safe"});
    view_.Tell(told::MadeSafe{outcome});
}

void TMixer::ForgetUnclosedEquipment(const OpenEquipment& equipment)
{
    std::error_code error;
    // The error_code overload keeps a missing or locked file from throwing, and the failure is
    // ignored.
    std::filesystem::remove(equipment.Path, error);
}

void TMixer::RecoverRun(const std::string& journalPath, const std::string& savePath)
{
    std::optional<RecoveredTable> table = RecoverTable(journalPath);
    if (!table) {
        TellSaved(savePath, false);
        return;
    }
    const int rows = table->Rows;
    // Held by a shared pointer so the write callable can be copied without copying the recovered
    // table text.
    const auto file = std::make_shared<const std::string>(std::move(table->File));
    saver_.Submit(savePath, [file](const ByteSink& write) { write(*file); },
                  [this, journalPath, savePath, rows](const std::optional<WriteOutcome>& outcome) {
                      const bool ok = outcome && outcome->Ok;
                      // The journal is marked saved only after a successful write, with the row
                      // count the recovery found.
                      if (ok && !MarkJournalSaved(journalPath, rows))
                          view_.Tell(told::DevFeedback{"The journal " + journalPath + " could not be marked as saved"});
                      TellSaved(savePath, ok);
                  });
}

void TMixer::DeclineRun(const std::string& journalPath)
{
    if (!MarkJournalDeclined(journalPath))
        view_.Tell(told::DevFeedback{"The journal " + journalPath + " could not be marked as declined"});
}

}  // namespace gasmixer
