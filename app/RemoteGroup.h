#pragma once

#include "remote/RemoteSettings.h"

#include <QGroupBox>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace gasmixer {

// "Remote access" on the Setup tab: whether the mixer serves its API, where,
// with which tokens, and whether those may control it.
class TRemoteGroup final : public QGroupBox {
public:
    explicit TRemoteGroup(QWidget* parent = nullptr);

    RemoteSettings Settings() const;
    // Shows `settings` without telling OnChanged.
    void SetSettings(const RemoteSettings& settings);
    // What the server said of the last change: where it listens, or why not.
    void ShowState(const std::vector<std::string>& lines);

    // Told of every change, with the settings that result.
    std::function<void(const RemoteSettings&)> OnChanged;

    QCheckBox* CheckBoxRemoteEnabled = nullptr;
    QLineEdit* EditRemoteAddress = nullptr;
    QSpinBox* EditRemotePort = nullptr;
    QLineEdit* EditReadToken = nullptr;
    QLineEdit* EditControlToken = nullptr;
    QPushButton* ButtonNewTokens = nullptr;
    QCheckBox* CheckBoxAllowControl = nullptr;
    QLabel* LabelRemoteState = nullptr;

private:
    void Edited();

    RemoteSettings shown_;
    bool showing_ = false;
};

}  // namespace gasmixer
