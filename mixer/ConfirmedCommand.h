#pragma once

#include "common/MonotonicClock.h"
#include "instruments/SerialResponse.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gasmixer {

// A command to the equipment that counts as done only when its reply
// confirms it.
struct ConfirmedCommand {
    // What the command sets, as the alarms name it: "valves closed", "MFC 1 setpoint 0".
    std::string What;
    // One exchange; an empty Status is a confirmation.
    std::function<TSerialResponse()> Send;
    // Why an unconfirmed one was not, appended to What in the alarm.
    std::function<std::string(const TSerialResponse&)> Reason;
    // What it sets ("valves", "MFC 1"): a later command to it replaces it.
    std::string Output = {};
    bool OnRelayBoard = false;  // else on the MFC line
};

// "valves closed", "valves V1, V2, V5 open".
std::string ValvesText(std::uint8_t mask);
// "MFC 1 setpoint 0", "MFC 2 setpoint 0.35".
std::string SetpointText(std::uint32_t address, double flow);
// " (relay board does not answer)" for a silent board, otherwise its status.
std::string RelayReason(const TSerialResponse& response);
// The red line and the alarm of a command that is not confirmed.
std::string NotConfirmedLine(const std::string& what);

// The pacing of a command sent again until it is confirmed.
struct RetryTiming {
    const MonotonicClock& clock;
    std::function<void(std::uint32_t ms)> sleep;
    double limitS = 10.0;
    std::uint32_t intervalMs = 250;
    // True ends the tries early: something more urgent waits.
    std::function<bool()> cancelled = {};
};

// Sends every command, then those not yet confirmed again at each interval
// until all are confirmed or the limit has passed. `pending` is told the
// unconfirmed ones (What with its reason) after each round that left some.
// Returns those still unconfirmed at the end.
std::vector<std::string> SendUntilConfirmed(std::vector<ConfirmedCommand> commands, const RetryTiming& timing,
                                            const std::function<void(const std::vector<std::string>&)>& pending);

}  // namespace gasmixer
