/*
 * Builds the "Remote access" group box and keeps its fields in step with a copy of the settings
 * last shown. Each toggle, each finished address or port edit and each click on "Make new tokens"
 * goes through Edited. Edited reads the fields into settings, shows them back and hands them to
 * OnChanged. SetSettings raises showing_ while it fills the fields, so the signals its own changes
 * fire do not reach OnChanged.
 */
#include "app/RemoteGroup.h"

#include "remote/AccessTokens.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace gasmixer {

namespace {

// The operator cannot type a token, only replace both with the button; the placeholder stands
// while a field is still empty.
QLineEdit* TokenField(QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setReadOnly(true);
    field->setPlaceholderText(QStringLiteral("made at the first enable"));
    return field;
}

}  // namespace

TRemoteGroup::TRemoteGroup(QWidget* parent) : QGroupBox(QStringLiteral("Remote access"), parent)
{
    CheckBoxRemoteEnabled = new QCheckBox(QStringLiteral("Enable"), this);
    EditRemoteAddress = new QLineEdit(this);
    EditRemotePort = new QSpinBox(this);
    // The spin box clamps to the valid TCP port range, so the port part of the address is never
    // zero.
    EditRemotePort->setRange(1, 65535);
    EditReadToken = TokenField(this);
    EditControlToken = TokenField(this);
    ButtonNewTokens = new QPushButton(QStringLiteral("Make new tokens"), this);
    CheckBoxAllowControl = new QCheckBox(QStringLiteral("Allow control"), this);
    LabelRemoteState = new QLabel(this);
    LabelRemoteState->setWordWrap(true);
    LabelRemoteState->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* where = new QHBoxLayout;
    where->addWidget(EditRemoteAddress, 1);
    where->addWidget(EditRemotePort);
    auto* form = new QFormLayout(this);
    form->addRow(CheckBoxRemoteEnabled);
    form->addRow(QStringLiteral("Address, port"), where);
    form->addRow(QStringLiteral("Read token"), EditReadToken);
    form->addRow(QStringLiteral("Control token"), EditControlToken);
    form->addRow(ButtonNewTokens);
    form->addRow(CheckBoxAllowControl);
    form->addRow(LabelRemoteState);
    // This is called before the connections below, so filling in the defaults tells nobody.
    SetSettings({});

    connect(CheckBoxRemoteEnabled, &QCheckBox::toggled, this, [this] { Edited(); });
    connect(CheckBoxAllowControl, &QCheckBox::toggled, this, [this] { Edited(); });
    // Using editingFinished rather than textChanged keeps a half-typed address from being parsed
    // at each key.
    connect(EditRemoteAddress, &QLineEdit::editingFinished, this, [this] { Edited(); });
    connect(EditRemotePort, &QSpinBox::editingFinished, this, [this] { Edited(); });
    connect(ButtonNewTokens, &QPushButton::clicked, this, [this] {
        EditReadToken->setText(QString::fromStdString(NewAccessToken()));
        EditControlToken->setText(QString::fromStdString(NewAccessToken()));
        Edited();
    });
}

RemoteSettings TRemoteGroup::Settings() const
{
    // Starting from the shown copy keeps any setting this box has no field for. Host and port are
    // joined as host:port, for example "localhost" and 8080 give "localhost:8080".
    RemoteSettings settings = shown_;
    settings.Enabled = CheckBoxRemoteEnabled->isChecked();
    const std::string host = EditRemoteAddress->text().trimmed().toStdString();
    // An address that does not read keeps the one before.
    if (const auto parsed = ParseListenAddress(host + ":" + std::to_string(EditRemotePort->value())))
        settings.Address = *parsed;
    settings.ReadToken = EditReadToken->text().toStdString();
    settings.ControlToken = EditControlToken->text().toStdString();
    settings.AllowControl = CheckBoxAllowControl->isChecked();
    // Tokens are made when first needed, so that a disabled access holds none.
    return settings.Enabled ? WithTokens(settings) : settings;
}

void TRemoteGroup::SetSettings(const RemoteSettings& settings)
{
    showing_ = true;
    shown_ = settings;
    CheckBoxRemoteEnabled->setChecked(settings.Enabled);
    EditRemoteAddress->setText(QString::fromStdString(settings.Address.Host));
    EditRemotePort->setValue(settings.Address.Port);
    EditReadToken->setText(QString::fromStdString(settings.ReadToken));
    EditControlToken->setText(QString::fromStdString(settings.ControlToken));
    CheckBoxAllowControl->setChecked(settings.AllowControl);
    showing_ = false;
}

void TRemoteGroup::ShowState(const std::vector<std::string>& lines)
{
    QString text;
    // Lines are joined by newlines with none leading; an empty list clears the label.
    for (const std::string& line : lines) text += (text.isEmpty() ? "" : "\n") + QString::fromStdString(line);
    LabelRemoteState->setText(text);
}

void TRemoteGroup::Edited()
{
    // Set while SetSettings fills the fields, so the toggles it causes are ignored.
    if (showing_) return;
    const RemoteSettings settings = Settings();
    // Writing back shows the tokens WithTokens made and puts back an address that did not read.
    SetSettings(settings);  // the tokens made, the address as read
    if (OnChanged) OnChanged(settings);
}

}  // namespace gasmixer
