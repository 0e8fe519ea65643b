/*
 * Shows the operator's modal boxes as Qt message boxes and file dialogs. Every one runs through
 * Run, so that CloseOpenBox can end whatever is open when the program ends, nested boxes included.
 */
#include "app/QtOperatorDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace gasmixer {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// A result that no button returns: Question maps it to Unanswered, and the file dialogs treat it
// as cancelled.
constexpr int ClosedUnanswered = -1;

}  // namespace

int QtOperatorDialogs::Run(QDialog& box)
{
    // The box is stacked while its event loop runs and popped when exec returns. The QPointer
    // turns null if the box is destroyed in the meantime.
    open_.emplace_back(&box);
    const int result = box.exec();
    open_.pop_back();
    return result;
}

// A box opened from inside another's loop is closed with it.
void QtOperatorDialogs::CloseOpenBox()
{
    for (const QPointer<QDialog>& box : open_)
        if (box) box->done(ClosedUnanswered);
}

void QtOperatorDialogs::Information(const std::string& text)
{
    QMessageBox box(QMessageBox::Information, QApplication::applicationDisplayName(), Q(text), QMessageBox::Ok,
                    parent_);
    Run(box);
}

OperatorDialogs::Answer QtOperatorDialogs::Question(const std::string& text, const std::string& title)
{
    QMessageBox box(QMessageBox::Question, Q(title), Q(text), QMessageBox::Yes | QMessageBox::No, parent_);
    // No is the default button, so pressing Enter alone never agrees.
    box.setDefaultButton(QMessageBox::No);
    switch (Run(box)) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Unanswered;
    }
}

void QtOperatorDialogs::Error(const std::string& text)
{
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), Q(text), QMessageBox::Ok, parent_);
    Run(box);
}

std::optional<std::string> QtOperatorDialogs::SaveFile(const SaveDialogSettings& settings)
{
    QFileDialog dialog(parent_);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Existing files are refused by the caller, which knows why.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilter(Q(settings.Filter));
    dialog.setDefaultSuffix(Q(settings.DefaultExt));
    dialog.setDirectory(Q(settings.InitialDir));
    dialog.selectFile(Q(settings.FileName));
    // A rejected dialog or an empty selection gives nothing; otherwise the first chosen path is
    // returned.
    if (Run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

std::optional<std::string> QtOperatorDialogs::OpenFile(const SaveDialogSettings& settings)
{
    QFileDialog dialog(parent_);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Only a file that already exists can be chosen.
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(Q(settings.Filter));
    dialog.setDirectory(Q(settings.InitialDir));
    if (Run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

}  // namespace gasmixer
