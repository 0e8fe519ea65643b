/*
 * Drives the relay board over a TSerialPort. Each exchange first applies the board's line
 * settings, then sends a frame starting with 254, and finally turns the reply into a Status the
 * caller can test. The decoding helpers read rArray directly, and RelayLinkTestReport turns a link
 * test into the setup feedback lines.
 */
#include "instruments/RelayBoard.h"

#include "common/TextFormat.h"

namespace gasmixer {

void ApplyRelayBoardSettings(TSerialPort& port)
{
    port.BaudRate = 115200;
    port.StopBits = 2;
    port.Parity = 0;
    port.WindowsReadLoopTimeoutMS = 5;
    port.ReadoutTimeoutMS = 50;
}

std::uint8_t ValveMask(int v1, int v2, int v3, int v4, int v5, int v6)
{
    // Each state is cut to its low byte before the shift; for example, ValveMask(1, 0, 1, 0, 0, 1)
    // gives 1 + 4 + 32 = 37.
    const auto bit = [](int state, int shift) {
        return static_cast<std::uint8_t>(static_cast<std::uint8_t>(state) << shift);
    };
    return static_cast<std::uint8_t>(bit(v1, 0) + bit(v2, 1) + bit(v3, 2) + bit(v4, 3) +
                                     bit(v5, 4) + bit(v6, 5));
}

TSerialResponse RelayLinkTest(TSerialPort& port)
{
    ApplyRelayBoardSettings(port);
    port.Debug = false;
    return port.SendData(RelayLinkTestFrame.data(), RelayLinkTestFrame.size(), true);
}

TSerialResponse SendValveCommand(TSerialPort& port, std::uint8_t mask)
{
    ApplyRelayBoardSettings(port);
    port.Debug = true;
    const std::array<std::uint8_t, 3> frame{254, RelayValveCommand, mask};
    TSerialResponse response = port.SendData(frame.data(), frame.size(), true);
    // The board answers 85 once the relays are set; each exchange discards
    // what waits on the line first, so a late reply never confirms this one.
    if (response.Status.empty() && FirstReplyByte(response) != RelayLinkTestAnswer)
        response.Status = response.ResponseLength == 0 ? RelayNoReply : RelayRefused;
    return response;
}

TSerialResponse ReadAnalogInput(TSerialPort& port)
{
    ApplyRelayBoardSettings(port);
    port.Debug = false;
    TSerialResponse response = port.SendData(RelayAnalogReadFrame.data(), RelayAnalogReadFrame.size(), true);
    // The count is the reply's two bytes: noise before or after them would
    // pass for a temperature.
    if (response.Status.empty() && response.ResponseLength != 2) response.Status = RelayWrongLength;
    return response;
}

std::uint32_t AnalogCount(const TSerialResponse& response)
{
    // The first byte is the high one: bytes 3 and 255 give 3 * 256 + 255 = 1023, the top of the
    // 10-bit range.
    return response.rArray[0] * 256u + response.rArray[1];
}

std::uint8_t FirstReplyByte(const TSerialResponse& response)
{
    return response.rArray[0];
}

bool RelayLinkAccepted(const TSerialResponse& response)
{
    return FirstReplyByte(response) == RelayLinkTestAnswer;
}

std::vector<std::string> RelayLinkTestReport(TDateTime started, const std::string& debugMsg,
                                             std::span<const std::uint8_t> sent,
                                             const TSerialResponse& response)
{
    std::string sentText;
    // Bytes are joined by single spaces with none leading, so {254, 33} gives "254 33".
    for (std::uint8_t b : sent) sentText += (sentText.empty() ? "" : " ") + std::to_string(b);
    return {
        "Time  0: " + FormatDateTime("hh:nn:ss.zzz", started),
        debugMsg,
        "Write 254 33  : " + sentText,
        "Comm Status   : " + response.Status,
        "Comm Response : " + std::to_string(FirstReplyByte(response)),
        RelayLinkAccepted(response) ? "Relay board controlling solenoids is OK"
                                    : "Relay board controlling solenoids was NOT OK",
    };
}

}  // namespace gasmixer
