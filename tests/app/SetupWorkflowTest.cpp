/*
 * Exercises the Setup tab: finding ports, choosing the relay and MFC ports (which validates them),
 * and choosing gases A and B. After each click the tests check the lists, the three read-only
 * check boxes, the feedback memo and the mixer snapshot. Most tests use the fake port, which gives
 * an imaginary mixer fixed flow data. Others point a list at a path no device answers on, or at
 * simulated instruments on pseudo-terminals. Order matters throughout: gas clicks are refused
 * until the MFC side is validated, and Find Ports drops the list selections while leaving the
 * check boxes as they were.
 */
#include "Form1Fixture.h"

#include "controls/RtNumericUpDn.h"
#include "mixer/MixerTestAccess.h"
#include "sim/SimulatorHost.h"
#include "SimulatorLogs.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>

namespace gasmixer::test {
namespace {

using SetupWorkflowTest = Form1Test;

// A port that no device answers on: every exchange fails at the open.
constexpr const char* SilentPort = "/nonexistent/ttyGM0";

// With no ports listed yet, each list holds the fake port alone.
TEST_F(SetupWorkflowTest, PortListsHoldTheListingThenTheFakePort)
{
    const std::vector<std::string> onlyFake{FakePortName};
    EXPECT_EQ(Items(form->ListBoxPortSolenoid), onlyFake) << "no serial ports at all";
    EXPECT_EQ(Items(form->ListBoxPortMFC), onlyFake);

    // The next Find Ports click takes this listing in its order and appends the fake port last.
    ports = {"ttyUSB0", "ttyUSB1", "ttyS10"};
    QTest::mouseClick(form->ButtonSetupFindPorts, Qt::LeftButton);
    const std::vector<std::string> expected{"ttyUSB0", "ttyUSB1", "ttyS10", FakePortName};
    EXPECT_EQ(Items(form->ListBoxPortSolenoid), expected);
    EXPECT_EQ(Items(form->ListBoxPortMFC), expected);
}

TEST_F(SetupWorkflowTest, FindPortsDropsSelectionsAndKeepsValidation)
{
    ChooseFakePorts();
    ASSERT_TRUE(form->CheckBoxGasesSelected->isChecked());

    ports = {"ttyUSB0"};
    // A second Find Ports resets both selections to -1 but keeps all three ticks from the earlier
    // validation.
    QTest::mouseClick(form->ButtonSetupFindPorts, Qt::LeftButton);

    EXPECT_EQ(form->ListBoxPortSolenoid->ItemIndex(), -1);
    EXPECT_EQ(form->ListBoxPortMFC->ItemIndex(), -1);
    EXPECT_TRUE(form->CheckBoxSolenoidOK->isChecked());
    EXPECT_TRUE(form->CheckBoxMFCOK->isChecked());
    EXPECT_TRUE(form->CheckBoxGasesSelected->isChecked());
}

TEST_F(SetupWorkflowTest, FakeRelayPortRunsTheImaginaryMixer)
{
    ChooseFakePorts();

    // Clicking the fake entry in the relay list also selects it in the MFC list, and the ticks,
    // gases and mixer data follow from that one click.
    EXPECT_EQ(form->ListBoxPortMFC->SelectedText(), FakePortName) << "the MFC list follows";
    EXPECT_EQ(Lines(form->MemoSetupFeedback->toPlainText()),
              (std::vector<std::string>{"Fake ports selected. Imaginary mixer used for testing purposes."}));
    EXPECT_TRUE(form->CheckBoxSolenoidOK->isChecked());
    EXPECT_TRUE(form->CheckBoxMFCOK->isChecked());
    EXPECT_TRUE(form->CheckBoxGasesSelected->isChecked());
    EXPECT_EQ(form->ListBoxSetupGas1->SelectedText(), "O2");
    EXPECT_EQ(form->ListBoxSetupGas2->SelectedText(), "N2");

    // The fixed fake flow data reach the snapshot through the gas choices that ChooseFakePorts
    // makes.
    EXPECT_EQ(Mixer().Snapshot().FlowInfoA, FakeFlowInfoA());
    TFlowInfo expectedB = FakeFlowInfoB();
    expectedB.Max = 0.5f;  // the gas B limit, as each preview copies it
    EXPECT_EQ(Mixer().Snapshot().FlowInfoB, expectedB);
    EXPECT_EQ(Mixer().Snapshot().CompoundA, FindCompound("O2"));
    EXPECT_EQ(Mixer().Snapshot().CompoundB, FindCompound("N2"));
    EXPECT_EQ(Mixer().Snapshot().PulseExtraA, 1.0);
    EXPECT_EQ(Mixer().Snapshot().PulseExtraB, 1.0);
    EXPECT_EQ(Mixer().Snapshot().MaxFlowB, 0.0) << "the imaginary controller has no full scale to flush with";

    // The minimum is the float 0.00001 widened to double, so the comparison uses the same widened
    // value rather than the decimal 1e-5, which differs from it.
    EXPECT_DOUBLE_EQ(form->RtNumericUpDn1->MaxValue(), 1.0);
    EXPECT_DOUBLE_EQ(form->RtNumericUpDn1->MinValue(), static_cast<double>(0.00001f));
    // The spinner starts at half its maximum: 1.0 gives 0.5, matching the simulated case where
    // Value is MaxOrig / 2.
    EXPECT_DOUBLE_EQ(form->RtNumericUpDn1->Value(), 0.5);
    EXPECT_DOUBLE_EQ(form->RtNumericUpDn1->Increment(), 0.1);
    EXPECT_TRUE(dialogs.Informations.empty());
}

TEST_F(SetupWorkflowTest, FakePathPreviewsAPlanWithoutAdoptingIt)
{
    // The plan memo is filled while the mixer's method, required flow and record grid stay at
    // their start-up values.
    ChooseFakePorts();
    EXPECT_FALSE(form->Memo4->toPlainText().isEmpty());
    EXPECT_EQ(Mixer().Snapshot().MixingMethod, "") << "a preview leaves the running plan alone";
    EXPECT_EQ(Mixer().Snapshot().RequiredFlowA, 0.0);
    // Record-grid row 1 is the first row the table model shows, so a count of 2 means row 0 plus
    // the single Reset row.
    EXPECT_EQ(MixerTestAccess::RecordGrid(Mixer()).RowCount(), 2) << "an empty grid keeps its one Reset row";
    EXPECT_EQ(MixerTestAccess::RecordGrid(Mixer()).Cell(1, 1), "Reset");
}

TEST_F(SetupWorkflowTest, GasAWithOnlyTheRelayListOnTheFakePortTakesFixedOxygen)
{
    ports = {SilentPort};
    QTest::mouseClick(form->ButtonSetupFindPorts, Qt::LeftButton);
    // With one silent path listed, index 1 is the fake port that Find Ports appended after it.
    form->ListBoxPortSolenoid->SetItemIndex(1);  // fake, chosen without validating

    // The list keeps H2 selected, yet the mixer takes the fake gas A data and oxygen, with no
    // message.
    ClickItem(form->ListBoxSetupGas1, "H2");

    EXPECT_EQ(form->ListBoxSetupGas1->SelectedText(), "H2");
    EXPECT_EQ(Mixer().Snapshot().FlowInfoA, FakeFlowInfoA());
    EXPECT_EQ(Mixer().Snapshot().CompoundA, FindCompound("O2")) << "whatever entry was clicked";
    EXPECT_TRUE(dialogs.Informations.empty());
    // The gases tick stays clear because gas B has not been chosen.
    EXPECT_FALSE(form->CheckBoxGasesSelected->isChecked());

    // Gas B takes its fixed values only when both lists show the fake port.
    ClickItem(form->ListBoxSetupGas2, "Ar");
    // The refusal leaves gas B unselected and its flow data empty.
    EXPECT_EQ(dialogs.Informations, (std::vector<std::string>{"MFC not validated, cannot select gas yet"}));
    EXPECT_EQ(form->ListBoxSetupGas2->ItemIndex(), -1);
    EXPECT_EQ(Mixer().Snapshot().FlowInfoB.Name, "");
}

TEST_F(SetupWorkflowTest, GasClickBeforeValidationIsRefused)
{
    for (TListBox* list : {form->ListBoxSetupGas1, form->ListBoxSetupGas2}) {
        // Clearing the recorded dialogs for each list keeps the first list's message from counting
        // for the second.
        dialogs.Clear();
        ClickItem(list, 0);
        EXPECT_EQ(dialogs.Informations, (std::vector<std::string>{"MFC not validated, cannot select gas yet"}));
        // Each refused click is undone, leaving the list without a selection.
        EXPECT_EQ(list->ItemIndex(), -1);
    }
    EXPECT_EQ(Mixer().Snapshot().CompoundA.Name, "");
    EXPECT_FALSE(form->CheckBoxGasesSelected->isChecked());
}

TEST_F(SetupWorkflowTest, KeyUpInAGasListRechecksTheGases)
{
    ChooseFakePorts();
    ASSERT_TRUE(form->CheckBoxGasesSelected->isChecked());
    // Setting the index directly leaves the tick as it was; the checked message names the two
    // events that recheck it.
    form->ListBoxSetupGas2->SetItemIndex(-1);
    EXPECT_TRUE(form->CheckBoxGasesSelected->isChecked()) << "only a gas click or key-up rechecks";
    // Any key release triggers the recheck; Shift moves no selection, so the list stays at -1 and
    // the tick clears.
    QTest::keyRelease(form->ListBoxSetupGas2, Qt::Key_Shift);
    EXPECT_FALSE(form->CheckBoxGasesSelected->isChecked());
}

TEST_F(SetupWorkflowTest, SilentRealPortsAreReportedAsNotValidated)
{
    ports = {SilentPort};
    QTest::mouseClick(form->ButtonSetupFindPorts, Qt::LeftButton);
    form->ListBoxPortMFC->SetItemIndex(1);  // fake MFC port: identification fails there
    // One click validates both sides here, so the memo holds the relay exchange and its verdict, a
    // blank line and the MFC failure: eight lines in all.
    ClickItem(form->ListBoxPortSolenoid, SilentPort);

    const std::vector<std::string> lines = Lines(form->MemoSetupFeedback->toPlainText());
    ASSERT_EQ(lines.size(), 8u) << form->MemoSetupFeedback->toPlainText().toStdString();
    EXPECT_TRUE(lines[0].starts_with("Time  0: "));
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "Write 254 33  : 254 33");
    // Only the status text depends on the failed open, so it is checked to be more than the bare
    // label.
    EXPECT_TRUE(lines[3].starts_with("Comm Status   : "));
    EXPECT_NE(lines[3], "Comm Status   : ");
    EXPECT_EQ(lines[4], "Comm Response : 0");
    EXPECT_EQ(lines[5], "Relay board controlling solenoids was NOT OK");
    EXPECT_EQ(lines[6], "");
    EXPECT_EQ(lines[7], "One of more MFC failed to be identified");
    EXPECT_FALSE(form->CheckBoxSolenoidOK->isChecked());
    EXPECT_FALSE(form->CheckBoxMFCOK->isChecked());
}

TEST_F(SetupWorkflowTest, AFailedValidationUnticksEarlierSuccess)
{
    ChooseFakePorts();
    ports = {SilentPort};
    QTest::mouseClick(form->ButtonSetupFindPorts, Qt::LeftButton);
    // Only the MFC list is clicked, on the silent path: its failure clears the MFC tick that the
    // fake ports had set.
    ClickItem(form->ListBoxPortMFC, SilentPort);

    EXPECT_TRUE(form->CheckBoxSolenoidOK->isChecked()) << "the relay list has no selection now";
    EXPECT_FALSE(form->CheckBoxMFCOK->isChecked());
    // The gas chosen through the fake ports stays selected after the failed validation.
    EXPECT_EQ(form->ListBoxSetupGas1->SelectedText(), "O2") << "chosen gases stay selected";
}

// Right after start-up a click can leave the relay list empty while the MFC
// click validates: the relay board stays the one that answered.
TEST_F(SetupWorkflowTest, AnEmptiedRelayListKeepsTheValidatedBoard)
{
    sim::SimulatorHost host{{.announce = false, .waterTemperature = 20.0, .pacing = false, .trace = {}}};
    ports = {host.MfcLinePath(), host.RelayBoardPath()};
    QTest::mouseClick(form->ButtonSetupFindPorts, Qt::LeftButton);
    // Selecting the relay path validates it; the second Find Ports then empties the relay
    // selection and gives the state described above.
    ClickItem(form->ListBoxPortSolenoid, host.RelayBoardPath());
    QTest::mouseClick(form->ButtonSetupFindPorts, Qt::LeftButton);
    ASSERT_EQ(form->ListBoxPortSolenoid->ItemIndex(), -1);

    // The MFC click validates with no relay entry selected, and the snapshot must still name the
    // relay path from the first click.
    ClickItem(form->ListBoxPortMFC, host.MfcLinePath());

    const MixerSnapshot snapshot = Mixer().Snapshot();
    EXPECT_TRUE(snapshot.RelayBoardOK);
    EXPECT_EQ(snapshot.RelayPort, host.RelayBoardPath());
    EXPECT_TRUE(snapshot.MFCOK);
    EXPECT_EQ(snapshot.MfcPort, host.MfcLinePath());
    // Opening the first valve alone and reading the last mask the simulated board logged shows
    // which board received the command.
    MixerTestAccess::SetValvePositions(Mixer(), 1, 0, 0, 0, 0, 0);
    SettleRelayBoardOf(host);
    EXPECT_EQ(ValveMasksOf(host).back(), 1) << "the valves go to the board that answered";
}

// A controller that does not take the gas's table leaves the gas unchosen,
// says which table it did not take, and nothing is applied until a gas is
// chosen again.
class GasTableSwitchTest : public Form1Test {
protected:
    sim::SimulatorHost host{{.announce = false, .waterTemperature = 20.0, .pacing = false, .trace = {}}};

    void SetUp() override
    {
        // The simulator paths go in before the base SetUp so the lists show them from the start.
        ports = {host.MfcLinePath(), host.RelayBoardPath()};
        Form1Test::SetUp();
    }
};

TEST_F(GasTableSwitchTest, AGasItsControllerDidNotTakeIsNotChosen)
{
    ClickItem(form->ListBoxPortSolenoid, host.RelayBoardPath());
    ClickItem(form->ListBoxPortMFC, host.MfcLinePath());
    ClickItem(form->ListBoxSetupGas1, "O2");
    ClickItem(form->ListBoxSetupGas2, "N2");
    // Both ports are validated and both gases are taken before any fault is set, so each case
    // starts from a chosen gas B.
    ASSERT_TRUE(form->CheckBoxGasesSelected->isChecked());
    // The tries' ten seconds pass in a few rounds.
    whileSleeping = [this](std::uint32_t) { clock.Advance(4 * OneSecond); };

    // Each case gives controller 2 a fault and the reason text the feedback line must carry after
    // the table switch fails.
    const struct {
        const char* name;
        sim::FaultKind fault;
        const char* why;
    } cases[] = {
        {"switch acknowledged, table kept", sim::FaultKind::Refuse, "the table in use reads 3"},
        {"switch refused", sim::FaultKind::Exception, "no confirmation of the switch"},
        {"silent controller", sim::FaultKind::Silent,
         "no confirmation of the switch (Timeout while waiting for response)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.Mfc(2).SetFault({c.fault});
        // H2 for gas B asks controller 2 for table 4, as the expected message names it.
        ClickItem(form->ListBoxSetupGas2, "H2");

        const std::string line = Lines(form->MemoSetupFeedback->toPlainText()).back();
        EXPECT_TRUE(line.starts_with(std::string("MFC 2 did not take gas table 4 (H2): ") + c.why)) << line;
        EXPECT_TRUE(line.ends_with("; gas B is not chosen")) << line;
        EXPECT_EQ(form->ListBoxSetupGas2->ItemIndex(), -1);
        EXPECT_FALSE(form->CheckBoxGasesSelected->isChecked());
        EXPECT_TRUE(form->Snapshot().GasB.empty());

        // With gas B unchosen, Apply Mixture is refused, the mode stays away from Dilution and the
        // debug memo says why.
        form->ButtonDilutionClick();
        EXPECT_NE(form->Snapshot().Mode, TMixerState::Dilution);
        EXPECT_EQ(Lines(form->MemoDevFeedback->toPlainText()).back(), "Apply Mixture refused: no gases are selected");

        // Clearing the fault and clicking N2 restores a chosen gas B, so the next case starts from
        // the same state.
        host.Mfc(2).SetFault({});
        ClickItem(form->ListBoxSetupGas2, "N2");
        EXPECT_TRUE(form->CheckBoxGasesSelected->isChecked()) << "a gas taken is chosen again";
    }
}

}  // namespace
}  // namespace gasmixer::test
