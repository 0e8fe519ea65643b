/*
 * Keeps the record grid, its journal and the saved files in step. Every row write goes through
 * WriteGridRow, which updates the grid, tells the view and appends to the journal once OpenJournal
 * has created it on the first stored row; plan text follows the same route through AdoptPlanText.
 * Saves snapshot the grid and hand it to the background writer, whose completion marks the saved
 * rows in the journal before the caller's own callback runs.
 */
#include "mixer/Mixer.h"

#include "common/TextFormat.h"
#include "records/RecordCells.h"
#include "records/RecordFile.h"
#include "records/RecordGridFile.h"

#include <unistd.h>

namespace gasmixer {

std::string TMixer::GridLineOfRow(int row) const
{
    std::vector<std::string> cells;
    RecordGrid.ReadRow(row, cells);
    // Row 0 is passed as the header line, told apart from data rows.
    return RecordFileLine(cells, row == 0);
}

void TMixer::WriteGridRow(int row, const std::vector<std::string>& cells)
{
    RecordGrid.SetRow(row, cells);
    view_.Tell(told::GridRowWritten{row, cells});
    if (Journal) Journal->AppendRow(row, GridLineOfRow(row));
}

// Opened by the first stored row, with the table as it stands then: the plan
// and every row so far. Later rows and plans follow as they come.
void TMixer::OpenJournal()
{
    // One journal per run at most, and none without a journal folder.
    if (Journal || services_.journalFolder.empty()) return;
    // The process id in the name keeps two instances started in the same second from sharing a
    // file.
    const std::string name = "journal " + FormatDateTime("yyyy-mm-dd hh_nn_ss", services_.clock.Now()) + " " +
                             std::to_string(::getpid()) + ".csv";
    Journal = std::make_unique<TRecordJournal>(services_.journalFolder, name, GridLineOfRow(0),
                                               [this](const std::string& problem) { view_.Tell(told::DevFeedback{problem}); });
    Journal->AppendPlan(PlanText);
    // Rows from 1 up are copied here because WriteGridRow skipped the journal while it was closed;
    // this includes the row whose storing opened it.
    for (int row = 1; row < RecordGrid.RowCount(); ++row) Journal->AppendRow(row, GridLineOfRow(row));
}

void TMixer::AdoptPlanText(std::string planText)
{
    PlanText = std::move(planText);
    if (Journal) Journal->AppendPlan(PlanText);
}

void TMixer::MarkGridReset()
{
    // While Cell(0, 1) is empty, the grid's last row is written over; once it holds text, each
    // mark or record adds a row.
    if (!RecordGrid.Cell(0, 1).empty()) RecordGrid.AddRow();
    const int row = RecordGrid.RowCount() - 1;
    std::vector<std::string> cells;
    RecordGrid.ReadRow(row, cells);
    // Only the Mode column is set; the rest of the row keeps what ReadRow returned.
    cells[static_cast<std::size_t>(ColumnIdOf(ColumnInfo, "Mode"))] = "Reset";
    WriteGridRow(row, cells);
    view_.Tell(told::ResetMarked{services_.clock.Now()});
}

TMixer::RecordGases TMixer::GasesOfRows() const
{
    // Rows keep the gases the plan was made with while one is set, even if the chosen gases have
    // changed since.
    return planGases_ ? *planGases_ : RecordGases{GasB, CompoundA.Name, CompoundB.Name};
}

void TMixer::StoreData()
{
    RecordInputs in;
    in.Now = services_.clock.Now();
    const double now = services_.monotonic.Elapsed();
    // Time since totalizer B's start value was taken at the mixture start, divided by OneMinute to
    // give minutes.
    in.MinutesSinceReset = (now - TotalizerB.StartTime) / OneMinute;
    in.ModeName = std::string(MixerStateName(Mode));
    in.MixingMethod = MixingMethod;
    in.GasAGrams = TotalizerA.Value;
    in.GasBGrams = TotalizerB.Value;
    in.WetTimeOccurred = WetTimeOccurred;
    in.RequiredFlowB = RequiredFlowB;
    in.Bubbler = Bubbler();
    const RecordGases gases = GasesOfRows();
    in.InverseMolarMassGasBEntry = static_cast<double>(InverseMolarMass(gases.GasBEntry));
    in.InverseMolarMassA = static_cast<double>(InverseMolarMass(gases.CompoundA));
    in.InverseMolarMassB = static_cast<double>(InverseMolarMass(gases.CompoundB));
    in.InverseMolarMassH2O = static_cast<double>(InverseMolarMass("H2O"));
    in.H2OMolarMass = CompoundH2O.MolarMass;
    const RecordRow record = ComputeRecordRow(in);

    if (!RecordGrid.Cell(0, 1).empty()) RecordGrid.AddRow();
    const int row = RecordGrid.RowCount() - 1;
    view_.Tell(told::DevFeedback{"Protective B gas grams:" + FormatFloat("0.0", record.MinutesSinceReset) + " " +
                      FormatFloat("0.000 000", record.ProtectiveBGrams)});
    std::vector<std::string> cells;
    RecordGrid.ReadRow(row, cells);
    WriteRecordCells(record, ColumnInfo, cells);
    WriteGridRow(row, cells);
    LastStoreTime = now;
    // Called after the row is in the grid, so the first stored row opens the journal and is copied
    // into it there.
    OpenJournal();
    view_.Tell(told::RowStored{row, record});
}

void TMixer::Save(const std::string& Path)
{
    SaveTable(Path, [this, Path](const std::optional<WriteOutcome>& outcome) {
        TellSaved(Path, outcome && outcome->Ok);
    });
}

void TMixer::TellSaved(const std::string& path, bool ok)
{
    // One line of both: an empty line appended alone to an empty memo would not show.
    view_.Tell(told::DevFeedback{ok ? "\nSaving succeeded" : "\nSaving failed"});
    view_.Tell(told::Saved{path, ok});
}

void TMixer::Autosave()
{
    const TDateTime now = services_.clock.Now();
    const std::string time = FormatDateTime("mm-dd hh:mm", now);
    const std::string path = AutosavePrefix + " autosave " + FormatDateTime("mm-dd hh_mm", now) + ".CSV";
    // Counted from the asking, so the ticks meanwhile do not ask again.
    const std::optional<double> previous = LastAutosaveTime;
    LastAutosaveTime = services_.monotonic.Elapsed();
    SaveTable(path, [this, path, time, previous](const std::optional<WriteOutcome>& outcome) {
        // Only an empty outcome restores the old time; an outcome that is not Ok is reported as a
        // failed save and keeps the new time.
        if (!outcome) {
            // The old time comes back, so the next tick tries again.
            LastAutosaveTime = previous;
            view_.Tell(told::AutosaveShown{"Autosave failed: " + time});
            return;
        }
        TellSaved(path, outcome->Ok);
        view_.Tell(told::AutosaveShown{"Last autosave: " + time});
    });
}

void TMixer::SaveTable(const std::string& path, TBackgroundWriter::Done done)
{
    // Data rows only, row 0 being the header; counted now, so rows stored while the write runs are
    // not claimed as saved.
    const int rows = RecordGrid.RowCount() - 1;
    saver_.Submit(path, RecordGridFile(RecordGrid.Snapshot(), PlanText),
                  [this, rows, done = std::move(done)](const std::optional<WriteOutcome>& outcome) {
                      // The journal learns which rows a save holds, so a later start offers only the rest.
                      if (outcome && outcome->Ok && Journal) Journal->AppendSaved(rows);
                      done(outcome);
                  });
}

void TMixer::FinishSaves() { saver_.Finish(); }

}  // namespace gasmixer
