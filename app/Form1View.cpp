/*
 * Reflects mixer news in the main window. snapshot_ keeps the latest state, which the other
 * handlers read, and the alarm label shows only the equipment alarms. WorkerStopWaiting and
 * WorkerStopDone pair up through busyCursor_, so the override cursor is set once and restored once
 * however many waiting notices arrive.
 */
#include "app/Form1.h"

#include "app/ProgramPage.h"
#include "common/TextFormat.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace gasmixer {

void TForm1::On(const told::StateChanged& news)
{
    snapshot_ = news.Snapshot;
    QStringList alarms;
    for (const StandingAlarm& alarm : snapshot_.Alarms)
        if (EquipmentAlarm(alarm.Kind)) alarms << QString::fromStdString(alarm.Text);
    LabelMixerAlarm->setText(alarms.join(QLatin1Char('\n')));
    LabelMixerAlarm->setVisible(!alarms.isEmpty());
}

// The box keeps its design caption until the first tick.
void TForm1::On(const told::Ticked&)
{
    GroupBox12->setTitle(
        QString::fromStdString("Automatic stop: " + FormatDateTime("mmm dd @ hh:mm:ss", snapshot_.StopDeadline)));
    UpdateTGMix();
    if (TickedHook) TickedHook();
}

void TForm1::On(const told::Error& news) { ReportError(news.Message); }

void TForm1::On(const told::StatusText& news) { LabelStatus->setText(QString::fromStdString(news.Text)); }

// The mode buttons wait with the mixer for the worker to finish its cycle.
void TForm1::On(const told::WorkerStopWaiting& news)
{
    // Qt override cursors stack, so setting one per waiting notice would need as many restores.
    if (!busyCursor_) {
        busyCursor_ = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        for (QPushButton* button : {ButtonStop, ButtonFlush, ButtonBypass, ButtonDilution}) button->setEnabled(false);
    }
    setWindowTitle(QString::fromStdString(news.Caption));
}

void TForm1::On(const told::WorkerStopDone&)
{
    if (busyCursor_) {
        busyCursor_ = false;
        QApplication::restoreOverrideCursor();
    }
    setWindowTitle(QStringLiteral("Mix"));
    // The buttons are re-enabled even if no waiting notice came first.
    for (QPushButton* button : {ButtonStop, ButtonFlush, ButtonBypass, ButtonDilution}) button->setEnabled(true);
}

void TForm1::On(const told::ValvesDrawn& news)
{
    // Valves 1 to 6 map to Open indices 0 to 5.
    for (int valve = 1; valve <= 6; ++valve) SetValveGraphics(valve, news.Open[static_cast<std::size_t>(valve - 1)]);
}

void TForm1::On(const told::DevFeedback& news) { MemoDevFeedback->appendPlainText(QString::fromStdString(news.Line)); }

void TForm1::On(const told::ProgramOperationPressed& news)
{
    if (OperationPressedHook) OperationPressedHook(news.Step, news.Operation);
}

void TForm1::On(const told::ProgramStatusChanged& news)
{
    TabSheetProgram->ShowRunState(news.Status);
}

void TForm1::On(const told::ProgramRefused& news) { TabSheetProgram->ShowRefusal(news.Problems); }

}  // namespace gasmixer
