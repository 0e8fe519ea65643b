/*
 * Handles the mixer's news about the record table, stored rows, alarms, and runs left unclosed or
 * unsaved, and turns the operator's save requests into commands. Rows arrive by number and grow
 * the grid as needed; each stored row then selects that row, feeds the plot and the produced
 * uncertainty, and goes to the run log. Delivery alarms rebuild the warning label from two per-gas
 * short flags, and they mark the plot and log only when they carry a line. Every save path goes
 * through ChooseNewTableFile, which refuses any existing path, before a Save or RecoverRun command
 * is posted.
 */
#include "app/Form1.h"

#include "common/TextFormat.h"
#include "plot/MixturePlot.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <limits>

namespace gasmixer {

namespace {

// Redrawing stays off while a row is written, and comes back on every path.
class SuspendedRedraw {
public:
    // Updates go off in the constructor and back on in the destructor, so an early return or
    // exception in the caller still restores redraws; copying is deleted because a copy's
    // destructor would turn updates on while the original still holds them off.
    explicit SuspendedRedraw(QWidget* widget) : widget_(widget) { widget_->setUpdatesEnabled(false); }
    ~SuspendedRedraw() { widget_->setUpdatesEnabled(true); }
    SuspendedRedraw(const SuspendedRedraw&) = delete;
    SuspendedRedraw& operator=(const SuspendedRedraw&) = delete;

private:
    QWidget* widget_;
};

// The program's folder, or the home folder when the program may not write
// beside itself (an installed program).
std::string SaveStartFolder()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    // Any nonzero result from access, including a folder that cannot be checked, falls back to the
    // home folder.
    if (::access(programFolder.toLocal8Bit().constData(), W_OK) == 0) return programFolder.toStdString();
    return QDir::homePath().toStdString();
}

}  // namespace

void TForm1::On(const told::GridRowWritten& news)
{
    // The loop adds rows until index news.Row exists: with 3 rows and Row 5 it adds three, leaving
    // 6.
    const SuspendedRedraw suspended(StringGrid1);
    while (RecordGrid.RowCount() <= news.Row) RecordGrid.AddRow();
    RecordGrid.SetRow(news.Row, news.Cells);
}

void TForm1::On(const told::RowStored& news)
{
    // The view row is one below the stored row number, so stored row 1 selects view row 0.
    StringGrid1->selectRow(news.Row - 1);
    StringGrid1->scrollTo(StringGrid1->model()->index(news.Row - 1, 0));
    // A missing reading is drawn as NaN, a gap in the plot, rather than as a zero.
    const double gap = std::numeric_limits<double>::quiet_NaN();
    MixturePlot->AddRecord(news.Record.Time(), news.Record.Mode, news.Record.APpm().value_or(gap), news.Record.H2OPpm().value_or(gap));
    ShowProducedUncertainty(news.Record);
    runLog_.AddRow(news.Record);
    if (RowStoredHook) RowStoredHook(news.Record);
}

void TForm1::On(const told::ResetMarked& news) { MixturePlot->AddReset(news.When); }

// The warning stays beside the mixer status while a gas is short; the plot
// marks where each alarm rose and ended.
void TForm1::On(const told::DeliveryAlarmChanged& news)
{
    // 'A' maps to slot 0 and any other gas letter to slot 1.
    const auto slot = [](char gas) { return gas == 'A' ? 0u : 1u; };
    const std::string gas = std::string("Gas ") + news.Alarm.Gas;
    // This gas's flag is stored before the label is rebuilt from both flags, so a short on A stays
    // shown while B recovers.
    deliveryShort_[slot(news.Alarm.Gas)] = news.Alarm.Short;
    QStringList warnings;
    for (const char g : {'A', 'B'}) {
        if (deliveryShort_[slot(g)]) warnings << QStringLiteral("Gas %1 delivery short").arg(QChar(g));
    }
    LabelDeliveryWarning->setText(warnings.join(QLatin1Char('\n')));
    LabelDeliveryWarning->setVisible(!warnings.isEmpty());
    // An alarm without a line changes only the label; plot and log entries need one.
    if (news.Alarm.Line.empty()) return;
    MixturePlot->AddMarker(news.Alarm.Time, gas + (news.Alarm.Short ? " short" : " recovered"));
    runLog_.AddAlarm(news.Alarm.Time, news.Alarm.Line);
}

void TForm1::On(const told::MixerAlarmChanged& news)
{
    MixturePlot->AddMarker(news.Alarm.Time, news.Alarm.Line);
    runLog_.AddAlarm(news.Alarm.Time, news.Alarm.Line);
}

void TForm1::On(const told::UncleanEndFound& news)
{
    const std::string question = "The run of " + news.Equipment.Started +
                                 " ended without closing the mixer. Its valves and flows may still be on. Close the "
                                 "valves and set both flows to 0 on " +
                                 news.Equipment.RelayPort + " and " + news.Equipment.MfcPort + " now?";
    // Yes closes the valves and zeroes the flows, No forgets the equipment, and an unanswered
    // question posts nothing.
    switch (services_.dialogs.Question(question, "Mixer not closed")) {
    case OperatorDialogs::Answer::Yes:
        Post(command::MakeEquipmentSafe{news.Equipment});
        return;
    case OperatorDialogs::Answer::No:
        Post(command::ForgetUnclosedEquipment{news.Equipment});
        return;
    case OperatorDialogs::Answer::Unanswered: return;  // asked again at the next start
    }
}

void TForm1::On(const told::MadeSafe& news) { TellUnsafe(news.Outcome); }

void TForm1::TellUnsafe(const CloseOutcome& outcome)
{
    // A safe outcome shows nothing.
    if (outcome.Safe()) return;
    services_.dialogs.Error(outcome.Warning());
}

void TForm1::On(const told::AutosaveShown& news) { Label17->setText(QString::fromStdString(news.Text)); }

void TForm1::Save(const std::string& Path)
{
    Post(command::Save{Path});
}

std::optional<std::string> TForm1::ChooseNewTableFile(const std::string& proposedName)
{
    SaveDialog1.FileName = proposedName;
    SaveDialog1.InitialDir = SaveStartFolder();
    const std::optional<std::string> chosen = services_.dialogs.SaveFile(SaveDialog1);
    if (!chosen) return std::nullopt;
    // symlink_status is used so that a dangling symbolic link also counts as existing and is never
    // written through.
    if (std::filesystem::exists(std::filesystem::symlink_status(*chosen))) {
        // Reported here rather than thrown: an exception must not unwind Qt's mouse handling.
        ReportError("File already exists. Cannot overwrite.");
        return std::nullopt;
    }
    return chosen;
}

void TForm1::StringGrid1MouseDown(Qt::MouseButton Button)
{
    if (Button != Qt::RightButton) return;
    // Only a right click saves; the proposed name comes from the clock's current time.
    if (const auto chosen = ChooseNewTableFile(FormatDateTime("yyyy-mm-dd hh_mm", services_.clock.Now())))
        Save(*chosen);
}

void TForm1::On(const told::UnsavedRunFound& news)
{
    const std::string question = "The run of " + news.Run.Started + " ended without saving its table (" +
                                 std::to_string(news.Run.Rows) + " rows). Save it now?";
    switch (services_.dialogs.Question(question, "Unsaved run")) {
    case OperatorDialogs::Answer::Yes: break;
    case OperatorDialogs::Answer::No:
        Post(command::DeclineRun{news.Run.JournalPath});
        return;
    case OperatorDialogs::Answer::Unanswered: return;  // offered again at the next start
    }
    std::string name = news.Run.Started;
    // Colons in the start time become underscores, so "10:30" turns into "10_30".
    std::replace(name.begin(), name.end(), ':', '_');
    // A cancelled dialog decides nothing: the next start asks again.
    if (const auto chosen = ChooseNewTableFile(name)) {
        Post(command::RecoverRun{news.Run.JournalPath, *chosen});
    }
}

}  // namespace gasmixer
