#pragma once

#include "mixer/ConfirmedCommand.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gasmixer {

class RelayLine;

// Writes one setpoint on the MFC line; confirmed by the controller's echo.
TSerialResponse WriteSetpoint(const std::string& mfcPort, std::uint32_t address, double flow);
ConfirmedCommand SetpointCommand(const std::string& mfcPort, std::uint32_t address, double flow);
ConfirmedCommand ValvesCommand(RelayLine& relay, std::uint8_t mask);

// Every valve closed and both setpoints 0, on the lines given: a null relay
// line or an empty MFC port is left alone, and so is the imaginary mixer's.
std::vector<ConfirmedCommand> SafeStateCommands(RelayLine* relay, const std::string& mfcPort);

}  // namespace gasmixer
