/*
 * Switches a controller on a TVogtlinPort to a chosen gas table with two writes, each followed by
 * a pause, then reads back the table in use and its gas's short name. Any failed step returns that
 * step's response with its Status replaced by a reason, so the caller always gets one response.
 */
#include "mixer/GasTableSwitch.h"

#include "instruments/VogtlinPort.h"
#include "instruments/VogtlinRegisters.h"

#include <algorithm>
#include <cctype>

namespace gasmixer {

namespace {

// Keeps the response's other fields and replaces only Status; a non-empty Status marks the switch
// as not taken.
TSerialResponse NotTaken(TSerialResponse response, std::string why)
{
    response.Status = std::move(why);
    return response;
}

// Controllers differ in the case they keep names in.
bool SameName(const std::string& read, const std::string& expected)
{
    // Four-iterator std::equal is false when the lengths differ, so "h2" matches "H2" but "H2 "
    // does not.
    return std::equal(read.begin(), read.end(), expected.begin(), expected.end(), [](char a, char b) {
        return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
    });
}

}  // namespace

TSerialResponse SwitchGasTable(TVogtlinPort& port, const GasTableChoice& choice,
                               const std::function<void(std::uint32_t ms)>& pause)
{
    const auto table = static_cast<std::uint16_t>(choice.Table);
    for (const TVogtlinRegister reg : {TVogtlinRegister::GasTableInUse, TVogtlinRegister::GasTableSelector}) {
        const TSerialResponse written = port.WriteU8(choice.Address, RegisterNumber(reg), table);
        if (!written.Status.empty()) return NotTaken(written, "no confirmation of the switch (" + written.Status + ")");
        // The controller loads the table's calibration meanwhile.
        pause(reg == TVogtlinRegister::GasTableInUse ? 150 : 250);
    }
    const TSerialResponse inUse = port.ReadU8(choice.Address, RegisterNumber(TVogtlinRegister::GasTableInUse));
    if (!inUse.Status.empty()) return NotTaken(inUse, "the table in use could not be read (" + inUse.Status + ")");
    // A mismatch reports the table the controller actually uses.
    if (inUse.AsInteger != choice.Table)
        return NotTaken(inUse, "the table in use reads " + std::to_string(inUse.AsInteger));
    pause(20);
    const TSerialResponse name = port.ReadS8(choice.Address, RegisterNumber(TVogtlinRegister::GasShortName));
    if (!name.Status.empty()) return NotTaken(name, "its gas could not be read (" + name.Status + ")");
    if (!SameName(name.AsString, choice.ShortName))
        return NotTaken(name, "its gas reads \"" + name.AsString + "\", not \"" + choice.ShortName + "\"");
    pause(20);
    // On success the returned name response carries an empty Status.
    return name;
}

std::string GasTableNotTaken(const GasTableChoice& choice)
{
    return "MFC " + std::to_string(choice.Address) + " did not take gas table " + std::to_string(choice.Table) + " (" +
           choice.Gas + ")";
}

}  // namespace gasmixer
