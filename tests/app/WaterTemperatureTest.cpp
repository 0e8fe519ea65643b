// The window's water-temperature reading through the real relay-board
// exchange against the simulated board.
#include "Form1Fixture.h"

#include "controls/RtFloatEdit.h"
#include "controls/RtIntegerEdit.h"
#include "gasdata/MolarMasses.h"
#include "instruments/SerialDevice.h"
#include "sim/SimulatorHost.h"

#include <QLabel>
#include <QPlainTextEdit>

#include <cmath>
#include <functional>

namespace gasmixer::test {
namespace {

// Runs the window against a simulator host that provides an MFC line and a relay board.
class WaterTemperatureTest : public Form1Test {
protected:
    sim::SimulatorHost host;

    void SetUp() override
    {
        // The port list is set before the base SetUp so it is in place when the window is made.
        ports = {host.MfcLinePath(), host.RelayBoardPath()};
        Form1Test::SetUp();
    }

    // Picks the simulated board's path in the solenoid port list.
    void ChooseSimulatedBoard() { ClickItem(form->ListBoxPortSolenoid, host.RelayBoardPath()); }

    std::vector<std::string> DebugLines() const
    {
        std::vector<std::string> lines = Lines(form->MemoDevFeedback->toPlainText());
        // An empty memo splits into one empty line, which is treated as no lines.
        if (lines.size() == 1 && lines[0].empty()) lines.clear();
        return lines;
    }

    // The text reads like "@ 25.0ºC", with "(Estimated)" appended when no board is used.
    std::string Label14() const { return form->Label14->text().toStdString(); }
};

TEST_F(WaterTemperatureTest, EveryCountGivesAFiniteVapourPressure)
{
    ChooseSimulatedBoard();
    struct Case {
        std::uint16_t count;
        std::size_t lines;
        const char* label;
    };
    // Each case gives the analog count, how many debug lines the reading writes and the label.
    // Counts 236 to 783 show a temperature. Every other count, including 65535, the largest 16-bit
    // value, shows 0.0 ºC. A count of 0 writes only the DAC line, and 1024 writes no Ohm line.
    for (const Case c : {Case{0, 1, "@ 0.0ºC"}, Case{1, 3, "@ 0.0ºC"}, Case{235, 3, "@ 0.0ºC"},
                         Case{236, 3, "@ 54.9ºC"}, Case{512, 3, "@ 25.0ºC"}, Case{783, 3, "@ 0.1ºC"},
                         Case{784, 3, "@ 0.0ºC"}, Case{1023, 3, "@ 0.0ºC"}, Case{1024, 2, "@ 0.0ºC"},
                         Case{65535, 3, "@ 0.0ºC"}}) {
        form->MemoDevFeedback->clear();
        host.RelayBoard().SetAnalogCount(c.count);
        // The handler is called directly, so each count is read once per case.
        form->RtIntegerEditH2OTempValueChanged();
        const auto lines = DebugLines();
        ASSERT_EQ(lines.size(), c.lines) << c.count;
        EXPECT_EQ(lines[0], "0-1024 DAC = " + std::to_string(c.count));
        if (c.lines > 1) {
            EXPECT_TRUE(lines[1].starts_with("Voltage    = ")) << lines[1];
        }
        if (c.lines > 2) {
            EXPECT_TRUE(lines[2].starts_with("Ohm        = ")) << lines[2];
        }
        EXPECT_EQ(Label14(), c.label) << c.count;
        const double pH2O = form->RtIntegerEditpH2O->Value();
        // Whatever the count, the vapour pressure must be a finite number.
        EXPECT_TRUE(std::isfinite(pH2O)) << c.count;
        // Wherever the label shows 0.0 ºC, the pressure must equal the 0 ºC value exactly.
        if (std::string(c.label) == "@ 0.0ºC") {
            EXPECT_EQ(pH2O, WaterVapourPressure(0.0f)) << c.count;
        }
    }
}

TEST_F(WaterTemperatureTest, TheOperationTabShowsTheBoardsWaterAndMaxUsesIt)
{
    ChooseSimulatedBoard();
    ClickItem(form->ListBoxPortMFC, host.MfcLinePath());
    ClickItem(form->ListBoxSetupGas1, "O2");
    ClickItem(form->ListBoxSetupGas2, "N2");
    host.RelayBoard().SetWaterTemperature(30.0);
    // Opening the Operation tab takes a reading from the board, which the label then shows.
    ClickTab(OperationPage);
    ASSERT_EQ(ActivePage(), OperationPage);
    EXPECT_EQ(Label14(), "@ 30.0ºC");
    const double pH2O = form->RtIntegerEditpH2O->Value();
    EXPECT_NEAR(pH2O, 0.0419, 0.0005);

    form->RtIntegerEditGasAPPM->SetValue(0);  // no gas A to share the mixture with
    form->MemoDevFeedback->clear();
    // Button2Click sets the water ppm to 0.99 × f × pH2O × 1e6. Here f = 1 + 1e-4 × (7.2 + 1013.25
    // × (0.0320 + 5.9e-6 × 900)) ≈ 1.0045, so a pH2O of 0.0419 gives about 41 700 ppm.
    form->Button2Click();
    // The bubbler at the saturation estimate, with water's enhancement in N2
    // by Buck's formula at 30 ºC and one atmosphere.
    const double f = 1 + 1e-4 * (7.2 + 1013.25 * (0.0320 + 5.9e-6 * 30 * 30));
    EXPECT_NEAR(form->RtIntegerEditH2Oppm->Value(), 0.99 * f * pH2O * 1000000.0, 1.0);
    // Changing the ppm makes the window read the board again, so a fresh DAC line opens the log.
    EXPECT_TRUE(DebugLines().at(0).starts_with("0-1024 DAC = ")) << "the ppm change reads again";
}

// Before the board has ever answered there is nothing better than zero.
TEST_F(WaterTemperatureTest, WithoutAnAnswerTheWaterReadsAsZero)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    // Three ways to end up with no answer from a board.
    const Case cases[] = {
        {"silent board", [&] {
             ChooseSimulatedBoard();
             host.RelayBoard().Faults().Set({sim::FaultKind::Silent});
         }},
        {"fake board, real controllers", [&] {
             ChooseFakePorts();
             ClickItem(form->ListBoxPortMFC, host.MfcLinePath());
         }},
        {"no board chosen", [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new window, so the previous case's port choices do not carry over.
        MakeForm();
        c.arrange();
        form->MemoDevFeedback->clear();
        form->RtIntegerEditH2OTempValueChanged();
        EXPECT_EQ(DebugLines(), std::vector<std::string>{"0-1024 DAC = 0"});
        EXPECT_EQ(Label14(), "@ 0.0ºC");
        EXPECT_EQ(form->RtIntegerEditpH2O->Value(), WaterVapourPressure(0.0f));
        // The fault is cleared so the next case starts with a board that answers.
        host.RelayBoard().Faults().Set({});
    }
}

// A board that has gone quiet measures nothing: the water the board last
// reported stands. No other program can hold the validated line meanwhile.
TEST_F(WaterTemperatureTest, AFailedReadingKeepsTheLastWater)
{
    struct Case {
        const char* name;
        std::function<TSerialDevice()> fail;  // the returned device is held through the reading
        const char* status;  // part of the line that says why
    };
    // Only the silent board is checked; "(" matches whatever reason the port gives.
    const Case cases[] = {
        {"silent board", [&] {
             host.RelayBoard().Faults().Set({sim::FaultKind::Silent});
             return TSerialDevice{};
         }, "("},  // whatever the port says
    };
    ChooseSimulatedBoard();
    // While the window holds the board's line, an exclusive open from here gets no descriptor.
    EXPECT_LT(TSerialDevice::OpenExclusive(host.RelayBoardPath()).Fd(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.RelayBoard().SetWaterTemperature(30.0);
        form->RtIntegerEditH2OTempValueChanged();
        ASSERT_EQ(Label14(), "@ 30.0ºC");
        const double pH2O = form->RtIntegerEditpH2O->Value();

        {
            // The returned device stays alive until the end of the block, so it is held throughout
            // the failed reading.
            const TSerialDevice held = c.fail();
            form->MemoDevFeedback->clear();
            form->RtIntegerEditH2OTempValueChanged();
        }
        const std::vector<std::string> lines = DebugLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].starts_with("Water temperature not read ")) << lines[0];
        EXPECT_TRUE(lines[0].ends_with("); the last reading stands")) << lines[0];
        EXPECT_NE(lines[0].find(c.status), std::string::npos) << lines[0];
        EXPECT_EQ(Label14(), "@ 30.0ºC");
        // The failed reading changes neither the label nor the vapour pressure.
        EXPECT_EQ(form->RtIntegerEditpH2O->Value(), pH2O);

        host.RelayBoard().Faults().Set({});
        // Once the fault is cleared, the next reading at 25 ºC replaces the one kept.
        host.RelayBoard().SetWaterTemperature(25.0);
        form->RtIntegerEditH2OTempValueChanged();
        EXPECT_EQ(Label14(), "@ 25.0ºC") << "the next reading that arrives replaces it";
    }
}

// With both ports fake nothing is logged and the window uses the estimate at 20 ºC.
TEST_F(WaterTemperatureTest, BothPortsFakeGiveTheRoomEstimateWithoutATrace)
{
    ChooseFakePorts();
    form->MemoDevFeedback->clear();
    form->RtIntegerEditH2OTempValueChanged();
    EXPECT_TRUE(DebugLines().empty());
    EXPECT_EQ(Label14(), "@ 20.0ºC (Estimated)");
    EXPECT_EQ(form->RtIntegerEditpH2O->Value(), WaterVapourPressure(20.0f));
}

}  // namespace
}  // namespace gasmixer::test
