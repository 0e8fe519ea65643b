/*
 * Builds the confirmed commands for the safe state, with all valves shut (mask 0) and both
 * setpoints 0, and sends them on ports given by name. Each setpoint try sets up its own MFC port
 * and writes the Setpoint register. The valve command goes through a RelayLine, which MakeSafe
 * creates for this call.
 */
#include "mixer/SafeState.h"

#include "instruments/VogtlinPort.h"
#include "instruments/VogtlinRegisters.h"
#include "mixer/FakePort.h"
#include "mixer/RelayLine.h"

namespace gasmixer {

TSerialResponse WriteSetpoint(const std::string& mfcPort, std::uint32_t address, double flow)
{
    TVogtlinPort port;
    port.Port = mfcPort;
    ApplyMfcLineSettings(port);
    return port.WriteF32(address, RegisterNumber(TVogtlinRegister::Setpoint), static_cast<float>(flow));
}

ConfirmedCommand SetpointCommand(const std::string& mfcPort, std::uint32_t address, double flow)
{
    // The port name and values are captured by copy, so each retry can run after the caller's
    // strings are gone.
    return {SetpointText(address, flow), [mfcPort, address, flow] { return WriteSetpoint(mfcPort, address, flow); },
            {}, "MFC " + std::to_string(address), false};
}

ConfirmedCommand ValvesCommand(RelayLine& relay, std::uint8_t mask)
{
    // The relay is captured by reference, so the RelayLine must outlive the command, as MakeSafe's
    // local does through SendUntilConfirmed.
    return {ValvesText(mask), [&relay, mask] { return relay.SendValves(mask); }, RelayReason, "valves", true};
}

std::vector<ConfirmedCommand> SafeStateCommands(RelayLine* relay, const std::string& mfcPort)
{
    std::vector<ConfirmedCommand> commands;
    if (relay && DevicePort(relay->Port())) commands.push_back(ValvesCommand(*relay, 0));
    if (DevicePort(mfcPort)) {
        commands.push_back(SetpointCommand(mfcPort, 1, 0.0));
        commands.push_back(SetpointCommand(mfcPort, 2, 0.0));
    }
    return commands;
}

std::vector<std::string> MakeSafe(const std::string& relayPort, const std::string& mfcPort, const RetryTiming& timing,
                                  const std::function<void(const std::vector<std::string>&)>& pending)
{
    RelayLine relay;
    relay.SetPort(relayPort);
    return SendUntilConfirmed(SafeStateCommands(&relay, mfcPort), timing, pending);
}

}  // namespace gasmixer
