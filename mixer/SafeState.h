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

// The safe state on ports no mixer holds now, as after a run that ended
// without closing its mixer: sent until confirmed. What stays unconfirmed.
std::vector<std::string> MakeSafe(const std::string& relayPort, const std::string& mfcPort, const RetryTiming& timing,
                                  const std::function<void(const std::vector<std::string>&)>& pending);

}  // namespace gasmixer
