#pragma once

#include "app/OperatorDialogs.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace gasmixer {

// The operator dialogs as Qt message boxes and file dialog.
class QtOperatorDialogs final : public OperatorDialogs {
public:
    // Boxes are centred on the parent once it is set.
    void SetParent(QWidget* parent) { parent_ = parent; }

    void Information(const std::string& text) override;
    Answer Question(const std::string& text, const std::string& title) override;
    void Error(const std::string& text) override;
    std::optional<std::string> SaveFile(const SaveDialogSettings& settings) override;
    std::optional<std::string> OpenFile(const SaveDialogSettings& settings) override;
    void CloseOpenBox() override;

private:
    // Runs a box modally, open to CloseOpenBox meanwhile; its result code.
    int Run(QDialog& box);

    QPointer<QWidget> parent_;
    std::vector<QPointer<QDialog>> open_;  // the boxes open now, innermost last
};

}  // namespace gasmixer
