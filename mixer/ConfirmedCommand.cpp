/*
 * Names equipment commands for alarms and resends them until each reply confirms them. Each round
 * sends every remaining command once and keeps those whose Status is not empty, tagged with their
 * reason. Rounds go on until none are left, the caller cancels or the time limit passes.
 */
#include "mixer/ConfirmedCommand.h"

#include "common/DateTime.h"
#include "common/TextFormat.h"
#include "instruments/RelayBoard.h"

namespace gasmixer {

namespace {
constexpr const char* ReplyTimeout = "Timeout while waiting for response";
}  // namespace

std::string ValvesText(std::uint8_t mask)
{
    std::string open;
    // Only bits 0 to 5 are read, as V1 to V6. Mask 0x13 gives "valves V1, V2, V5 open", and mask
    // 0x40 gives "valves closed".
    for (int valve = 0; valve < 6; ++valve) {
        if (!(mask & (1u << valve))) continue;
        open += (open.empty() ? "V" : ", V") + std::to_string(valve + 1);
    }
    return open.empty() ? "valves closed" : "valves " + open + " open";
}

std::string SetpointText(std::uint32_t address, double flow)
{
    // Exact zero prints as "0"; any other flow goes through the "0.0##" format.
    return "MFC " + std::to_string(address) + " setpoint " + (flow == 0.0 ? "0" : FormatFloat("0.0##", flow));
}

std::string RelayReason(const TSerialResponse& response)
{
    if (response.Status.empty()) return {};
    // A timeout and the relay board's own no-reply status read the same way in the alarm.
    if (response.Status == ReplyTimeout || response.Status == RelayNoReply) return " (relay board does not answer)";
    if (response.Status == RelayRefused) return " (relay board refused the command)";
    return " (relay board: " + response.Status + ")";
}

std::string NotConfirmedLine(const std::string& what) { return "Not confirmed: " + what; }

std::vector<std::string> SendUntilConfirmed(std::vector<ConfirmedCommand> commands, const RetryTiming& timing,
                                            const std::function<void(const std::vector<std::string>&)>& pending)
{
    const double started = timing.clock.Elapsed();
    std::vector<std::string> unconfirmed;
    // The first round always runs, even if cancelled is already true. Failed commands keep their
    // order across rounds.
    for (;;) {
        unconfirmed.clear();
        std::vector<ConfirmedCommand> left;
        for (ConfirmedCommand& command : commands) {
            const TSerialResponse response = command.Send();
            if (response.Status.empty()) continue;
            unconfirmed.push_back(command.What + (command.Reason ? command.Reason(response) : std::string()));
            left.push_back(std::move(command));
        }
        commands = std::move(left);
        if (commands.empty()) return unconfirmed;
        if (pending) pending(unconfirmed);
        if (timing.cancelled && timing.cancelled()) return unconfirmed;
        // A microsecond's grace: clocks summed in days round.
        if ((timing.clock.Elapsed() - started) * SecondsPerDay >= timing.limitS - 1e-6) return unconfirmed;
        timing.sleep(timing.intervalMs);
    }
}

}  // namespace gasmixer
