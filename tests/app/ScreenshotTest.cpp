/*
 * Saves PNG grabs of the main window for a person to look at, not to check any behaviour. Each of
 * the three tests skips unless GASMIXER_SCREENSHOT_DIR is set, creates that folder, and sizes the
 * window to the screen's available area before grabbing. One test grabs every tab after choosing
 * the fake ports. One loads a four-step program, starts it and advances the fake clock 121.5
 * minutes. A fixture puts the simulated instruments' paths in the port listing before the
 * Operation and Debug tabs are captured.
 */
#include "Form1Fixture.h"

#include "app/ProgramPage.h"
#include "mixer/MixerTestAccess.h"
#include "mixer/ProgramRunner.h"
#include "program/ProgramFile.h"
#include "sim/SimulatorHost.h"

#include <QDir>
#include <QPushButton>
#include <QPixmap>
#include <QScreen>

namespace gasmixer::test {
namespace {

// Not a check: grabs each tab after choosing the fake ports, for a person to
// look at. Runs only when GASMIXER_SCREENSHOT_DIR names a folder.
using Screenshots = Form1Test;

TEST_F(Screenshots, EachTabAfterChoosingTheFakePorts)
{
    // QDir::mkpath also returns true when the folder already exists, so repeated runs write into
    // the same folder.
    const QString dir = qEnvironmentVariable("GASMIXER_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "set GASMIXER_SCREENSHOT_DIR to take screenshots";
    ASSERT_TRUE(QDir().mkpath(dir));

    // As maximized on this screen, also where no window manager maximizes.
    form->setGeometry(form->screen()->availableGeometry());
    // Lets the new geometry take effect before the ports are chosen and the tabs are laid out.
    QApplication::processEvents();
    ChooseFakePorts();
    for (int page = 0; page < form->PageControl1->PageCount(); ++page) {
        form->PageControl1->SetActivePageIndex(page);
        QApplication::processEvents();
        // Each name carries the tab index and its caption with spaces turned into dashes; for
        // example, page 2, captioned "Made mixture", becomes tab2-Made-mixture.png.
        const QString file = QDir(dir).filePath(QStringLiteral("tab%1-%2.png")
                                                    .arg(page)
                                                    .arg(form->PageControl1->Caption(page).replace(' ', '-')));
        // A failed save is reported with its path, and the loop still goes on to the remaining
        // tabs.
        EXPECT_TRUE(form->grab().save(file)) << file.toStdString();
    }
}

TEST_F(Screenshots, TheProgramTabWithAProgramRunning)
{
    const QString dir = qEnvironmentVariable("GASMIXER_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "set GASMIXER_SCREENSHOT_DIR to take screenshots";
    ASSERT_TRUE(QDir().mkpath(dir));

    form->setGeometry(form->screen()->availableGeometry());
    ChooseFakePorts();
    // The program is semicolon-separated with a header row: two 120-minute mixtures around a
    // one-minute flush, the second with water and a gas B limit of 0.25, then a stop.
    const ParsedProgram parsed = ParseProgram("step;a_ppm;h2o_ppm;b_limit;minutes\n"
                                              "mixture;2000;0;;120\n"
                                              "flush;;;;1\n"
                                              "mixture;500;10000;0.25;120\n"
                                              "stop;;;;0\n");
    ASSERT_TRUE(parsed.Program);
    form->TabSheetProgram->SetProgram(*parsed.Program);
    // Index 5 is the sixth page, the Program tab.
    form->PageControl1->SetActivePageIndex(5);
    QTest::mouseClick(form->TabSheetProgram->ButtonProgramStart, Qt::LeftButton);
    // 121.5 minutes is past the first row's 120 minutes plus the flush row's 1 minute, so the
    // runner is polled with the clock inside the last mixture row's time.
    clock.Advance(121.5 * OneMinute);
    MixerTestAccess::ForceMode(Mixer(), TMixerState::Dilution);  // as the buttons set it
    // Polling lets the runner act on the advanced clock and the forced mode before the event loop
    // repaints the tab.
    Mixer().Runner().Poll();
    QApplication::processEvents();
    const QString file = QDir(dir).filePath(QStringLiteral("tab5-Program-running.png"));
    EXPECT_TRUE(form->grab().save(file)) << file.toStdString();
}

// The Operation and Debug tabs with the simulated instruments, the water at 30 ºC.
class SimulatedScreenshots : public Form1Test {
protected:
    // As a member, the simulator is built before SetUp runs, so its two paths exist when SetUp
    // reads them.
    sim::SimulatorHost host{{.waterTemperature = 30.0, .trace = {}}};

    void SetUp() override
    {
        // The start-up lists show the listing taken at form creation, so the simulator paths go in
        // before the base SetUp builds the form.
        ports = {host.MfcLinePath(), host.RelayBoardPath()};
        Form1Test::SetUp();
    }
};

TEST_F(SimulatedScreenshots, WaterTemperatureOnTheOperationAndDebugTabs)
{
    const QString dir = qEnvironmentVariable("GASMIXER_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "set GASMIXER_SCREENSHOT_DIR to take screenshots";
    ASSERT_TRUE(QDir().mkpath(dir));

    form->setGeometry(form->screen()->availableGeometry());
    // Relay list first, then the MFC list, then both gases: a gas click before the MFC side is
    // validated is refused.
    ClickItem(form->ListBoxPortSolenoid, host.RelayBoardPath());
    ClickItem(form->ListBoxPortMFC, host.MfcLinePath());
    ClickItem(form->ListBoxSetupGas1, "O2");
    ClickItem(form->ListBoxSetupGas2, "N2");
    // OperationPage and DebugPage are tab indexes, and only the index goes into each file name.
    for (const int page : {OperationPage, DebugPage}) {
        ClickTab(page);
        QApplication::processEvents();
        const QString file = QDir(dir).filePath(QStringLiteral("simulated-tab%1.png").arg(page));
        EXPECT_TRUE(form->grab().save(file)) << file.toStdString();
    }
}


}  // namespace
}  // namespace gasmixer::test
