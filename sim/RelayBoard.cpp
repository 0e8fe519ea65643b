/*
 * Simulates the relay board. Requests are framed by their start byte and command; link tests and
 * valve commands are acknowledged, analog reads return the thermistor count in two bytes, and each
 * valve setting is logged with its time. Faults act around Serve through AnswerUnder, and the
 * mutex guards the count and the log.
 */
#include "sim/RelayBoard.h"

#include "sim/ThermistorInput.h"

namespace gasmixer::sim {
namespace {

std::size_t RelayRequestLength(std::span<const std::uint8_t> prefix)
{
    // A stray byte becomes a one-byte request so framing can resynchronise; a valve command
    // carries a third byte for the valve state.
    if (prefix[0] != RelayStart) return 1;  // stray byte: dropped on its own
    if (prefix.size() < 2) return NeedMoreBytes;
    return prefix[1] == RelaySetValves ? 3 : 2;
}

}  // namespace

RelayBoard::RelayBoard(double waterTemperature) : count_(CountForTemperature(waterTemperature)) {}

void RelayBoard::SetWaterTemperature(double celsius)
{
    const std::uint16_t count = CountForTemperature(celsius);
    const std::lock_guard lock(mutex_);
    count_ = count;
}

void RelayBoard::SetAnalogCount(std::uint16_t count)
{
    const std::lock_guard lock(mutex_);
    count_ = count;
}

std::vector<ValveCommand> RelayBoard::ValveLog() const
{
    const std::lock_guard lock(mutex_);
    return valveLog_.Entries();
}

FrameLengthRule RelayBoard::RequestLength() const
{
    return &RelayRequestLength;
}

std::optional<Outgoing> RelayBoard::Answer(std::span<const std::uint8_t> request, TimePoint now)
{
    // Serve reads request[1], so shorter requests get no answer at all.
    if (request.size() < 2) return std::nullopt;
    const Fault fault = faults_.TakeForExchange();
    return AnswerUnder(
        fault, now,
        [&] {
            // A refused valve command leaves the relays as they were.
            if (fault.kind == FaultKind::Refuse && request[1] == RelaySetValves) return Bytes{RelayRefusal};
            // Under Refuse, only valve commands skip Serve; other commands are served and logged
            // as usual.
            return Serve(request, now);
        },
        [&] {
            // The board has no refusal of its own: it acts, and its reply starts wrong.
            Bytes reply = Serve(request, now);
            if (!reply.empty()) reply.front() = static_cast<std::uint8_t>(~reply.front());
            return reply;
        });
}

Bytes RelayBoard::Serve(std::span<const std::uint8_t> request, TimePoint now)
{
    const std::lock_guard lock(mutex_);
    switch (request[1]) {
    case RelayLinkTest:
        return {RelayAck};
    case RelaySetValves:
        valveLog_.Append({request[2], now});
        return {RelayAck};
    case RelayAnalogRead:
        // High byte first, so a count of 0x0312 goes out as 0x03, 0x12.
        return {static_cast<std::uint8_t>(count_ >> 8), static_cast<std::uint8_t>(count_ & 0xFF)};
    default:
        return {};  // unknown commands are ignored
    }
}

}  // namespace gasmixer::sim
