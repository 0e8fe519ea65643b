// The set-up of the last run, offered at the next start.
#include "Form1Fixture.h"

#include "app/RememberedSetup.h"
#include "controls/RtFloatEdit.h"
#include "controls/RtIntegerEdit.h"
#include "controls/RtNumericUpDn.h"
#include "sim/SimulatorHost.h"
#include "tests/support/ScopedEnv.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <atomic>
#include <fstream>

namespace gasmixer::test {
namespace {

TEST(RememberedSetupFile, FollowsTheConfigHome)
{
    {
        // The settings path follows XDG_CONFIG_HOME; leaving the block restores the variable.
        const ScopedEnv config("XDG_CONFIG_HOME", "/srv/config");
        EXPECT_EQ(DefaultSettingsPath(), "/srv/config/gasmixer/gasmixer.conf");
    }
    // With the variable unset, the path falls back to HOME/.config.
    const ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    const ScopedEnv home("HOME", "/home/op");
    EXPECT_EQ(DefaultSettingsPath(), "/home/op/.config/gasmixer/gasmixer.conf");
}

TEST(RememberedSetupFile, KeepsEveryFieldAndSkipsWhatItCannotRead)
{
    QTemporaryDir folder;
    // The gasmixer subfolder does not exist yet, so writing has to create it.
    const std::string path = folder.filePath(QStringLiteral("gasmixer/gasmixer.conf")).toStdString();
    // A missing file gives nothing at all, not a set-up full of defaults.
    EXPECT_EQ(ReadRememberedSetup(path), std::nullopt) << "nothing remembered yet";

    // The autosave name holds a semicolon, an equals sign and a non-ASCII sign, which the file
    // format must carry through.
    const TRememberedSetup setup{.RelayPort = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_B67890-if00-port0",
                                 .MfcPort = "/dev/gasmixer-mfc",
                                 .GasA = "5%H2,95%Ar",
                                 .GasB = "N2",
                                 .GasAPpm = 2000,
                                 .H2OPpm = 10000,
                                 .GasBLimit = 0.35,
                                 .StoreInterval = 5,
                                 .LineLostStopS = 0,
                                 .AutosaveName = "run; day 2 = ºC",
                                 .BubblerPressureHpa = 920.5};
    ASSERT_TRUE(WriteRememberedSetup(path, setup));
    EXPECT_EQ(ReadRememberedSetup(path), setup);

    std::ofstream(path)
        << "[Setup]\nrelay_port=ttyUSB1\na_ppm=lots\nb_limit=\nstore_interval=x\nbubbler_pressure_hpa=-5\n";
    const std::optional<TRememberedSetup> damaged = ReadRememberedSetup(path);
    // Bad values do not reject the file: what can be read is kept.
    ASSERT_TRUE(damaged);
    EXPECT_EQ(damaged->RelayPort, "ttyUSB1");
    // Each unreadable field falls back on its own: 0 ppm, no limit, an interval of 1 and a
    // standard atmosphere of 1013.25 hPa.
    EXPECT_EQ(damaged->GasAPpm, 0);
    EXPECT_EQ(damaged->GasBLimit, std::nullopt);
    EXPECT_EQ(damaged->StoreInterval, 1);
    EXPECT_EQ(damaged->BubblerPressureHpa, 1013.25);
}

// Two starts of the window on the simulated instruments, with the set-up
// remembered in a scratch config home.
class RememberedSetupTest : public Form1Test {
protected:
    // Counts the trace lines marked " <- ", so the tests can tell whether anything reached the
    // simulated instruments.
    std::atomic<int> framesReceived{0};
    sim::SimulatorHost host{{.pacing = false, .trace = [this](std::string_view line) {
                                 if (line.find(" <- ") != std::string_view::npos) ++framesReceived;
                             }}};

    void SetUp() override
    {
        // Ports and settings path are set before the base SetUp builds the window that reads them.
        ports = {host.MfcLinePath(), host.RelayBoardPath()};
        settingsPath = scratch.filePath(QStringLiteral("config/gasmixer/gasmixer.conf")).toStdString();
        Form1Test::SetUp();
    }

    void Restart()
    {
        // Closed as an operator would, then ended and built again on the same settings file.
        form->close();
        EndProgram();
        MakeForm();
    }
};

TEST_F(RememberedSetupTest, TheNextStartOffersTheSetUpAndOneClickValidatesIt)
{
    EXPECT_FALSE(form->ButtonSetupRemembered->isEnabled()) << "nothing remembered yet";
    ClickItem(form->ListBoxPortSolenoid, host.RelayBoardPath());
    ClickItem(form->ListBoxPortMFC, host.MfcLinePath());
    ClickItem(form->ListBoxSetupGas1, "H2");
    ClickItem(form->ListBoxSetupGas2, "Ar");
    ASSERT_TRUE(form->CheckBoxGasesSelected->isChecked());
    // One increment above the minimum, read back below so the check does not depend on the step.
    form->RtNumericUpDn1->SetValue(form->RtNumericUpDn1->MinValue() + form->RtNumericUpDn1->Increment());
    const double limit = form->RtNumericUpDn1->Value();
    form->RtIntegerEditGasAPPM->SetValue(2000);
    form->RtIntegerEdit2->SetValue(5);
    form->EditAutosaveFilename->setText(QStringLiteral("bench 4"));
    form->RtDoubleEditBubblerPressure->SetValue(920.0);

    Restart();
    // Taken after the restart, so any traffic from start-up alone would show below.
    const int framesBefore = framesReceived;

    EXPECT_TRUE(form->ButtonSetupRemembered->isEnabled());
    EXPECT_EQ(form->ListBoxPortSolenoid->SelectedText(), host.RelayBoardPath());
    EXPECT_EQ(form->ListBoxPortMFC->SelectedText(), host.MfcLinePath());
    EXPECT_EQ(form->RtIntegerEditGasAPPM->Value(), 2000);
    // B fills the rest: 1 000 000 - 2000 = 998 000 ppm.
    EXPECT_EQ(form->RtIntegerEditGasBPPM->Value(), 998000);
    EXPECT_EQ(form->RtIntegerEdit2->Value(), 5);
    EXPECT_EQ(form->EditAutosaveFilename->text(), QStringLiteral("bench 4"));
    EXPECT_EQ(form->RtDoubleEditBubblerPressure->Value(), 920.0);
    EXPECT_FALSE(form->CheckBoxSolenoidOK->isChecked()) << "offered, not validated";
    // Gases are offered but not chosen until the click.
    EXPECT_EQ(form->ListBoxSetupGas1->ItemIndex(), -1);
    EXPECT_EQ(framesReceived, framesBefore) << "nothing is sent before the operator asks";

    QTest::mouseClick(form->ButtonSetupRemembered, Qt::LeftButton);
    // Waits until the mixer has handled the click, so the snapshot below is current.
    SyncWithMixer();

    EXPECT_GT(framesReceived, framesBefore);
    EXPECT_TRUE(form->CheckBoxSolenoidOK->isChecked());
    EXPECT_TRUE(form->CheckBoxMFCOK->isChecked());
    EXPECT_TRUE(form->CheckBoxGasesSelected->isChecked());
    EXPECT_EQ(Mixer().Snapshot().GasA, "H2");
    EXPECT_EQ(Mixer().Snapshot().GasB, "Ar");
    EXPECT_EQ(Mixer().Snapshot().FlowInfoA.Name, "H2") << "the controller's table was switched";
    // The limit comes back through the remembered set-up and reaches the mixer.
    EXPECT_DOUBLE_EQ(form->RtNumericUpDn1->Value(), limit);
    EXPECT_DOUBLE_EQ(Mixer().Snapshot().GasBLimit, limit);
    EXPECT_EQ(Mixer().Snapshot().BubblerPressureHpa, 920.0) << "the mixer plans and records with it";
}

// A port click the running mixer refused changes the lists only: the ports
// it ran on are the ones remembered.
TEST_F(RememberedSetupTest, TheValidatedPortsAreRememberedNotARefusedClick)
{
    ClickItem(form->ListBoxPortSolenoid, host.RelayBoardPath());
    ClickItem(form->ListBoxPortMFC, host.MfcLinePath());
    // Bypass sets the mixer running, so the later port click is refused by it while the list still
    // moves.
    form->ButtonBypass->click();
    ClickItem(form->ListBoxPortSolenoid, host.MfcLinePath());
    ASSERT_EQ(form->ListBoxPortSolenoid->SelectedText(), host.MfcLinePath());
    Restart();
    EXPECT_EQ(form->ListBoxPortSolenoid->SelectedText(), host.RelayBoardPath());
}

TEST_F(RememberedSetupTest, PortsThatAreNotListedAreNotOffered)
{
    ClickItem(form->ListBoxPortSolenoid, host.RelayBoardPath());
    ClickItem(form->ListBoxPortMFC, host.MfcLinePath());
    ClickItem(form->ListBoxSetupGas1, "O2");
    ClickItem(form->ListBoxSetupGas2, "N2");

    // With the relay board's port missing, the remembered set-up is not offered and neither list
    // is preselected.
    ports = {host.MfcLinePath()};  // the relay board's adapter is unplugged
    Restart();

    EXPECT_FALSE(form->ButtonSetupRemembered->isEnabled());
    EXPECT_EQ(form->ListBoxPortMFC->ItemIndex(), -1);

    // A start that chooses nothing forgets nothing.
    ports = {host.MfcLinePath(), host.RelayBoardPath()};
    Restart();
    EXPECT_TRUE(form->ButtonSetupRemembered->isEnabled());
}

}  // namespace
}  // namespace gasmixer::test
