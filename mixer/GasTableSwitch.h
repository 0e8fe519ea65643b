#pragma once

#include "instruments/SerialResponse.h"

#include <cstdint>
#include <functional>
#include <string>

namespace gasmixer {

class TVogtlinPort;

// A controller told which of its gas tables to meter with.
struct GasTableChoice {
    std::uint32_t Address = 1;
    int Table = 2;
    std::string Gas;        // the list entry
    std::string ShortName;  // what that table's gas reads back as
};

// Selects the table in use and the table the registers show, then reads
// back the table in use and its gas's short name. The Status is empty only
// when both are those chosen; otherwise it says what the controller did.
TSerialResponse SwitchGasTable(TVogtlinPort& port, const GasTableChoice& choice,
                               const std::function<void(std::uint32_t ms)>& pause);

// "MFC 1 did not take gas table 4 (H2)"
std::string GasTableNotTaken(const GasTableChoice& choice);

}  // namespace gasmixer
