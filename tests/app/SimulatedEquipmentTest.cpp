// The setup workflow and the valve and setpoint commands against the
// simulated instruments on pseudo-terminals: real exchanges end to end.
#include "Form1Fixture.h"

#include "controls/RtNumericUpDn.h"
#include "mixer/MixerTestAccess.h"
#include "sim/SimulatorHost.h"

#include <QCheckBox>
#include <QPlainTextEdit>

#include <algorithm>

namespace gasmixer::test {
namespace {

// Each test gets its own simulator, built before SetUp so its two paths can be listed ahead of the
// base setup.
class SimulatedEquipmentTest : public Form1Test {
protected:
    sim::SimulatorHost host;

    void SetUp() override
    {
        ports = {host.MfcLinePath(), host.RelayBoardPath()};
        Form1Test::SetUp();
    }

    // Splits the setup feedback memo into lines so they can be compared exactly.
    std::vector<std::string> Feedback() const { return Lines(form->MemoSetupFeedback->toPlainText()); }

    bool FeedbackHas(const std::string& line) const
    {
        const auto lines = Feedback();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // Relay board first, then the MFC line, the order in which the ticks are built up.
    void ValidateBothPorts()
    {
        ClickItem(form->ListBoxPortSolenoid, host.RelayBoardPath());
        ClickItem(form->ListBoxPortMFC, host.MfcLinePath());
    }

    // Keeps only the mask of each command the simulated board logged, in the order the commands
    // were sent.
    std::vector<std::uint8_t> ValveMasks()
    {
        std::vector<std::uint8_t> masks;
        for (const auto& command : host.RelayBoard().ValveLog()) masks.push_back(command.mask);
        return masks;
    }
};

TEST_F(SimulatedEquipmentTest, ValidatesTheRelayBoardAndBothControllers)
{
    ClickItem(form->ListBoxPortSolenoid, host.RelayBoardPath());
    const auto lines = Feedback();
    ASSERT_GE(lines.size(), 6u);
    EXPECT_TRUE(lines[0].starts_with("Time  0: "));
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "Write 254 33  : 254 33");
    // Against an answering board the status is empty and the response reads 85, whereas a silent
    // path gives a status text and 0.
    EXPECT_EQ(lines[3], "Comm Status   : ");
    EXPECT_EQ(lines[4], "Comm Response : 85");
    EXPECT_EQ(lines[5], "Relay board controlling solenoids is OK");
    EXPECT_TRUE(form->CheckBoxSolenoidOK->isChecked());
    // Only the relay side is validated so far.
    EXPECT_FALSE(form->CheckBoxMFCOK->isChecked());

    ClickItem(form->ListBoxPortMFC, host.MfcLinePath());
    EXPECT_EQ(Feedback().back(), "MFCs are OK");
    EXPECT_TRUE(form->CheckBoxMFCOK->isChecked());
    EXPECT_FALSE(form->CheckBoxGasesSelected->isChecked());
}

TEST_F(SimulatedEquipmentTest, ChoosingGasesSwitchesTheControllersTablesAndReadsTheirRanges)
{
    ValidateBothPorts();
    ClickItem(form->ListBoxSetupGas1, "Air3");
    // Choosing Air3 switches controller 1 to table 7, both the table in use and the table shown.
    EXPECT_EQ(host.Mfc(1).TableInUse(), 7);
    EXPECT_EQ(host.Mfc(1).TableShown(), 7);
    const TFlowInfo flowA = Mixer().Snapshot().FlowInfoA;
    EXPECT_EQ(flowA.Name, "Air3");
    EXPECT_EQ(flowA.FlowUnit, "g/min");
    EXPECT_GT(flowA.MaxOrig, 0.0f);
    // Min is MaxOrig divided by Dyn, compared exactly as floats.
    EXPECT_EQ(flowA.Min, flowA.MaxOrig / static_cast<float>(flowA.Dyn));
    EXPECT_EQ(Mixer().Snapshot().CompoundA.Name, "Air3");

    ClickItem(form->ListBoxSetupGas2, "H2O");
    EXPECT_EQ(host.Mfc(2).TableInUse(), 5);
    EXPECT_EQ(Mixer().Snapshot().FlowInfoB.Name, "H2O");
    // For gas B, the flush maximum and the spinner's upper limit both come from the read full
    // scale, and the spinner starts at half of it.
    EXPECT_EQ(Mixer().Snapshot().MaxFlowB, static_cast<double>(Mixer().Snapshot().FlowInfoB.MaxOrig));
    EXPECT_EQ(form->RtNumericUpDn1->MaxValue(), Mixer().Snapshot().FlowInfoB.MaxOrig);
    EXPECT_DOUBLE_EQ(form->RtNumericUpDn1->Value(), Mixer().Snapshot().FlowInfoB.MaxOrig / 2.0);
    EXPECT_EQ(Mixer().Snapshot().CompoundB.Name, "H2O");
    EXPECT_TRUE(form->CheckBoxGasesSelected->isChecked());
}

TEST_F(SimulatedEquipmentTest, ThePlanOnShowUsesTheControllersJustRead)
{
    ValidateBothPorts();
    ClickItem(form->ListBoxSetupGas1, "O2");
    ClickItem(form->ListBoxSetupGas2, "Ar");
    const auto plan = Lines(form->Memo4->toPlainText());
    // The lines one and three below this heading hold the fluid name and the flow unit read from
    // controller 2.
    const auto controllerB = std::find(plan.begin(), plan.end(), "Controller details for Gas B");
    ASSERT_NE(controllerB, plan.end());
    EXPECT_EQ(*(controllerB + 1), "  Fluid name     : Ar");
    EXPECT_EQ(*(controllerB + 3), "  Flow unit      : g/min");
}

TEST_F(SimulatedEquipmentTest, ASilentRelayBoardIsRejectedWithTheExchangeStatus)
{
    // The silent board makes the exchange time out, and that text appears on the status line.
    host.RelayBoard().Faults().Set({sim::FaultKind::Silent});
    ClickItem(form->ListBoxPortSolenoid, host.RelayBoardPath());
    EXPECT_TRUE(FeedbackHas("Comm Status   : Timeout while waiting for response"));
    EXPECT_TRUE(FeedbackHas("Comm Response : 0"));
    EXPECT_EQ(Feedback().back(), "Relay board controlling solenoids was NOT OK");
    EXPECT_FALSE(form->CheckBoxSolenoidOK->isChecked());
}

TEST_F(SimulatedEquipmentTest, OneSilentControllerFailsTheIdentification)
{
    // One silent controller out of two is enough to fail identification.
    host.Mfc(2).Faults().Set({sim::FaultKind::Silent});
    ValidateBothPorts();
    EXPECT_EQ(Feedback().back(), "One of more MFC failed to be identified");
    EXPECT_FALSE(form->CheckBoxMFCOK->isChecked());
}

TEST_F(SimulatedEquipmentTest, ValveCommandsReachTheBoardAndClosingLeavesTheMixerSafe)
{
    ValidateBothPorts();
    MixerTestAccess::SetValvePositions(Mixer(), 1, 1, 0, 0, 0, 1);
    MixerTestAccess::SetMFCFlow(Mixer(), 1, 0.05);
    MixerTestAccess::SetMFCFlow(Mixer(), 2, 0.5);
    // The setpoints arrive at the simulated controllers unchanged.
    EXPECT_FLOAT_EQ(host.Mfc(1).Setpoint(), 0.05f);
    EXPECT_FLOAT_EQ(host.Mfc(2).Setpoint(), 0.5f);

    // Closing sends one more valve command after the one above and sets both setpoints to zero.
    form->close();
    EXPECT_EQ(ValveMasks(), (std::vector<std::uint8_t>{35, 0}));
    EXPECT_EQ(host.Mfc(1).Setpoint(), 0.0f);
    EXPECT_EQ(host.Mfc(2).Setpoint(), 0.0f);
}

}  // namespace
}  // namespace gasmixer::test
