#include "mixer/RelayLine.h"

#include "instruments/RelayBoard.h"
#include "instruments/SerialPort.h"

namespace gasmixer {

void RelayLine::SetPort(std::string port)
{
    const std::lock_guard lock(mutex_);
    port_ = std::move(port);
    valvesUnconfirmed_ = false;
}

std::string RelayLine::Port() const
{
    const std::lock_guard lock(mutex_);
    return port_;
}

TSerialResponse RelayLine::SendValves(std::uint8_t mask)
{
    const std::lock_guard lock(mutex_);
    TSerialPort port;
    port.Port = port_;
    const TSerialResponse response = SendValveCommand(port, mask);
    valvesUnconfirmed_ = !response.Status.empty();
    return Counted(response);
}

TSerialResponse RelayLine::ReadAnalog()
{
    const std::lock_guard lock(mutex_);
    TSerialPort port;
    port.Port = port_;
    return Counted(ReadAnalogInput(port));
}

TSerialResponse RelayLine::LinkTest(std::string& trace)
{
    const std::lock_guard lock(mutex_);
    TSerialPort port;
    port.Port = port_;
    TSerialResponse response = Counted(RelayLinkTest(port));
    trace = port.DebugMSG;
    return response;
}

LineExchanges RelayLine::Exchanges() const
{
    const std::lock_guard lock(mutex_);
    return exchanges_;
}

// Under the lock of the exchange.
TSerialResponse RelayLine::Counted(TSerialResponse response)
{
    // Only a reply the board's protocol can take shows the board alive:
    // noise on the line is as good as silence.
    ++(response.Status.empty() && !valvesUnconfirmed_ ? exchanges_.Answered : exchanges_.Unanswered);
    return response;
}

}  // namespace gasmixer
