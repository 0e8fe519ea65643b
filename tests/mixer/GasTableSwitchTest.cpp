// The gas table switch confirmed by what the controller reads back.
#include "instruments/VogtlinPort.h"
#include "mixer/GasLists.h"
#include "mixer/GasTableSwitch.h"
#include "sim/GasTables.h"
#include "sim/SimulatorHost.h"

#include <gtest/gtest.h>

namespace gasmixer::test {
namespace {

// Every case starts with table 2 in use and holding O2, because the reset at the end of each pass
// puts it there. So the "another gas" case reads O2 back, and the refused switch still reads table
// 2.
TEST(GasTableSwitch, ConfirmsOnlyTheTableAndTheGasChosen)
{
    sim::SimulatorHost host{{.announce = false, .waterTemperature = 20.0, .pacing = false, .trace = {}}};
    TVogtlinPort port;
    port.Port = host.MfcLinePath();
    ApplyMfcLineSettings(port);
    // The pause callback returns at once, so the switch never waits between its commands.
    const auto noPause = [](std::uint32_t) {};
    const struct {
        const char* name;
        GasTableChoice choice;
        sim::FaultKind fault;
        std::string status;
    } cases[] = {
        {"taken", {1, 4, "H2", "H2"}, sim::FaultKind::None, ""},
        {"a name kept in another case", {1, 3, "5%H2,95%Ar", "5%h2/ar"}, sim::FaultKind::None, ""},
        {"the table holds another gas", {1, 2, "H2", "H2"}, sim::FaultKind::None, "its gas reads \"O2\", not \"H2\""},
        {"the switch acknowledged, the table kept", {1, 5, "Air", "Air"}, sim::FaultKind::Refuse,
         "the table in use reads 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.Mfc(1).SetFault({c.fault});
        const TSerialResponse response = SwitchGasTable(port, c.choice, noPause);
        EXPECT_EQ(response.Status, c.status);
        host.Mfc(1).SetFault({});
        // Clears the fault and switches back to table 2 with O2. An ASSERT here stops the loop, so
        // later cases never start from an unknown table.
        ASSERT_EQ(SwitchGasTable(port, {1, 2, "O2", "O2"}, noPause).Status, "");
    }
}

// The short names the switch expects are those the controllers' tables hold.
TEST(GasTableSwitch, EveryListedGasHasItsTablesShortName)
{
    for (const auto& [list, model] : {std::pair{&GasListA(), sim::GasAController()},
                                      std::pair{&GasListB(), sim::GasBController()}}) {
        for (const std::string& gas : *list) {
            // Table numbers start at 2, so table 2 is tables[0]. For example, table 4 maps to
            // index 2.
            const sim::GasTable& table = model.tables.at(static_cast<std::size_t>(*GasTableOf(*list, gas) - 2));
            EXPECT_EQ(GasShortName(gas), table.shortName) << gas;
        }
    }
}

}  // namespace
}  // namespace gasmixer::test
