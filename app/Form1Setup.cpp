#include "app/Form1.h"
#include "mixer/FakePort.h"

#include "app/ListBox.h"
#include "app/PageControl.h"
#include "controls/RtNumericUpDn.h"

#include <QCheckBox>
#include <QPlainTextEdit>

namespace gasmixer {

namespace {
constexpr const char* NotValidatedText = "MFC not validated, cannot select gas yet";
}

bool TForm1::BothPortsFake() const
{
    return SelectedPort(ListBoxPortSolenoid) == FakePortName && SelectedPort(ListBoxPortMFC) == FakePortName;
}

std::string TForm1::SelectedPort(const TListBox* list) const
{
    const int index = list->ItemIndex();
    if (index >= 0 && static_cast<std::size_t>(index) < listedPorts_.size()) return listedPorts_[index].Device;
    return list->SelectedText();  // the fake port, or nothing
}

void TForm1::SelectPort(TListBox* list, const std::string& device)
{
    for (std::size_t i = 0; i < listedPorts_.size(); ++i) {
        if (listedPorts_[i].Device == device) list->SetItemIndex(static_cast<int>(i));
    }
    if (device == FakePortName) list->SetItemIndex(list->count() - 1);
}

void TForm1::On(const told::SetupFeedback& news) { MemoSetupFeedback->appendPlainText(QString::fromStdString(news.Line)); }

void TForm1::ButtonSetupFindPortsClick()
{
    listedPorts_ = services_.listPorts();
    std::vector<std::string> labels;
    for (const TPortChoice& port : listedPorts_) labels.push_back(port.Label);
    labels.emplace_back(FakePortName);
    ListBoxPortSolenoid->SetItems(labels);
    ListBoxPortMFC->SetItems(labels);
    OfferRememberedPorts();
}

void TForm1::ListBoxPortSolenoidClick()
{
    if (SelectedPort(ListBoxPortSolenoid) == FakePortName) {
        ListBoxPortMFC->SetItemIndex(ListBoxPortMFC->count() - 1);
    }
    ButtonSetupValidateClick();
}

void TForm1::ListBoxPortMFCClick() { ButtonSetupValidateClick(); }

// The mixer validates what the lists show, and takes those ports for its
// runs; a running mixer keeps its own. The answers check the boxes.
void TForm1::ButtonSetupValidateClick()
{
    Post(command::ValidatePorts{SelectedPort(ListBoxPortSolenoid), SelectedPort(ListBoxPortMFC)});
    if (BothPortsFake()) {
        ListBoxSetupGas1->SetItemIndex(0);  // "O2"
        ListBoxSetupGas1Click();
        ListBoxSetupGas2->SetItemIndex(1);  // "N2"
        ListBoxSetupGas2Click();
    }
}

void TForm1::On(const told::RelayBoardChecked& news)
{
    CheckBoxSolenoidOK->setChecked(news.Ok);
    CheckContinue();
}

void TForm1::On(const told::MfcChecked& news)
{
    CheckBoxMFCOK->setChecked(news.Ok);
    CheckContinue();
    if (!validatingRemembered_) return;
    if (!news.Ok) validatingRemembered_.reset();
    // The fake ports chose their own gases with the validation.
    else if (!BothPortsFake()) ChooseRememberedGases();
}

void TForm1::ListBoxSetupGas1Click()
{
    ChooseGas(1, ListBoxSetupGas1, "O2", SelectedPort(ListBoxPortSolenoid) == FakePortName);
}

void TForm1::ListBoxSetupGas2Click() { ChooseGas(2, ListBoxSetupGas2, "N2", BothPortsFake()); }

// The imaginary mixer has its own gas whatever the list says; a real one
// needs its controllers validated first.
void TForm1::ChooseGas(int address, TListBox* list, const char* fakeGas, bool fake)
{
    if (!fake && !CheckBoxMFCOK->isChecked()) {
        services_.dialogs.Information(NotValidatedText);
        list->SetItemIndex(-1);
        CheckContinue();
        return;
    }
    Post(command::ChooseGas{address, fake ? std::string(fakeGas) : list->SelectedText(), fake});
    CheckContinue();
}

void TForm1::On(const told::GasChosen& news)
{
    // Each write of the range runs the gas B limit handler and a preview.
    if (news.Range) SetGasBLimitRange(*news.Range);
    if (validatingRemembered_ && news.Address == 2) {
        const std::optional<double> limit = validatingRemembered_->GasBLimit;
        validatingRemembered_.reset();
        if (limit && *limit >= RtNumericUpDn1->MinValue() && *limit <= RtNumericUpDn1->MaxValue())
            RtNumericUpDn1->SetValue(*limit);
    }
    if (!BothPortsFake()) {
        // The previews run by the new range saw the controller of before: show
        // the plan for the one just read.
        Calculate();
    }
    CheckContinue();
    RememberSetup();
}

// The controller kept another table: its list shows no gas, unless a later
// click chose one meanwhile.
void TForm1::On(const told::GasNotChosen& news)
{
    TListBox* list = news.Address == 1 ? ListBoxSetupGas1 : ListBoxSetupGas2;
    if (list->SelectedText() == news.Gas) list->SetItemIndex(-1);
    if (validatingRemembered_) validatingRemembered_.reset();
    CheckContinue();
}

void TForm1::SetGasBLimitRange(const TGasBLimitRange& range)
{
    RtNumericUpDn1->SetMaxValue(range.Maximum);
    RtNumericUpDn1->SetMinValue(range.Minimum);
    RtNumericUpDn1->SetValue(range.Value);
    RtNumericUpDn1->SetIncrement(range.Increment);
}

void TForm1::ListBoxSetupGas1KeyUp() { CheckContinue(); }

void TForm1::CheckContinue()
{
    // The mixer's own: a gas its controller did not take is not chosen.
    const bool chosen = !snapshot_.GasA.empty() && !snapshot_.GasB.empty();
    CheckBoxGasesSelected->setChecked(CheckBoxSolenoidOK->isChecked() && CheckBoxMFCOK->isChecked() &&
                                      ListBoxSetupGas1->ItemIndex() >= 0 && ListBoxSetupGas2->ItemIndex() >= 0 &&
                                      chosen);
}

void TForm1::PageControl1Changing(bool& AllowChange)
{
    AllowChange =
        CheckBoxSolenoidOK->isChecked() && CheckBoxMFCOK->isChecked() && CheckBoxGasesSelected->isChecked();
    if (!AllowChange) {
        services_.dialogs.Information("Must validate equipment and select gas types before proceeding to operation");
    }
}

void TForm1::PageControl1Change()
{
    QWidget* page = PageControl1->ActivePage();
    if (page == Setup && services_.dialogs.Question("Clear selected gases?", "Confirm action") == OperatorDialogs::Answer::Yes) {
        // Only the selection is cleared: the mixer runs on as it was.
        CheckBoxGasesSelected->setChecked(false);
        ListBoxSetupGas1->SetItemIndex(-1);
        ListBoxSetupGas2->SetItemIndex(-1);
        Post(command::ForgetGases{});
        services_.dialogs.Information("Gas selections removed");
    }
    if (page == TabSheet1) RtIntegerEditH2OTempValueChanged();
}

}  // namespace gasmixer
