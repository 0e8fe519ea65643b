/*
 * Turns each typed register read or write into one SendData exchange that waits for a reply. Each
 * read builds its request with BuildReadRequest and passes the outcome to DecodeRead. Each write
 * builds its frame with the matching Build function and passes the outcome to DecodeWriteReply.
 * All line settings come from the TSerialPort fields, which ApplyMfcLineSettings sets for the
 * controllers' line.
 */
#include "instruments/VogtlinPort.h"

#include "instruments/VogtlinDecode.h"
#include "instruments/VogtlinFrames.h"

#include <vector>

namespace gasmixer {
namespace {

// The value type picks both the request's register count and the reply length and decoding
// DecodeRead expects, so one type is used for both.
TSerialResponse Read(TSerialPort& port, std::uint32_t deviceAddress, std::uint32_t memoryAddress,
                     TVogtlinValueType type)
{
    const ReadRequest request = BuildReadRequest(deviceAddress, memoryAddress, type);
    return DecodeRead(type, port.SendData(request.data(), request.size(), true));
}

// The same frame that is sent is passed to DecodeWriteReply, which compares the echo against its
// first six bytes.
TSerialResponse Write(TSerialPort& port, const std::vector<std::uint8_t>& frame)
{
    return DecodeWriteReply(frame, port.SendData(frame.data(), static_cast<std::uint32_t>(frame.size()), true));
}

}  // namespace

TSerialResponse TVogtlinPort::ReadU8(std::uint32_t DeviceAddress, std::uint32_t MemoryAddress)
{
    return Read(*this, DeviceAddress, MemoryAddress, TVogtlinValueType::U8);
}

TSerialResponse TVogtlinPort::ReadU16(std::uint32_t DeviceAddress, std::uint32_t MemoryAddress)
{
    return Read(*this, DeviceAddress, MemoryAddress, TVogtlinValueType::U16);
}

TSerialResponse TVogtlinPort::ReadU32(std::uint32_t DeviceAddress, std::uint32_t MemoryAddress)
{
    return Read(*this, DeviceAddress, MemoryAddress, TVogtlinValueType::U32);
}

TSerialResponse TVogtlinPort::ReadF32(std::uint32_t DeviceAddress, std::uint32_t MemoryAddress)
{
    return Read(*this, DeviceAddress, MemoryAddress, TVogtlinValueType::F32);
}

TSerialResponse TVogtlinPort::ReadS8(std::uint32_t DeviceAddress, std::uint32_t MemoryAddress)
{
    return Read(*this, DeviceAddress, MemoryAddress, TVogtlinValueType::S8);
}

TSerialResponse TVogtlinPort::ReadS50(std::uint32_t DeviceAddress, std::uint32_t MemoryAddress)
{
    return Read(*this, DeviceAddress, MemoryAddress, TVogtlinValueType::S50);
}

TSerialResponse TVogtlinPort::WriteU8(std::uint32_t DeviceAddress, std::uint32_t MemoryAddress,
                                      std::uint16_t aValue)
{
    return Write(*this, BuildWriteU8Request(DeviceAddress, MemoryAddress, aValue));
}

TSerialResponse TVogtlinPort::WriteU16(std::uint32_t DeviceAddress, std::uint32_t MemoryAddress,
                                       std::uint32_t aValue)
{
    return Write(*this, BuildWriteU16Request(DeviceAddress, MemoryAddress, aValue));
}

TSerialResponse TVogtlinPort::WriteF32(std::uint32_t DeviceAddress, std::uint32_t MemoryAddress,
                                       float aValue)
{
    return Write(*this, BuildWriteF32Request(DeviceAddress, MemoryAddress, aValue));
}

TSerialResponse TVogtlinPort::WriteS50(std::uint32_t DeviceAddress, std::uint32_t MemoryAddress,
                                       std::string_view aValue)
{
    return Write(*this, BuildWriteS50Request(DeviceAddress, MemoryAddress, aValue));
}

// The settings take effect on the next exchange, because each exchange configures the line anew.
// After the write comes one 10 ms pause; then the 50 ms wait allows about five polls before a
// timeout.
void ApplyMfcLineSettings(TSerialPort& port)
{
    port.BaudRate = 9600;
    port.StopBits = 2;
    port.Parity = 0;
    port.WindowsReadLoopTimeoutMS = 10;
    port.ReadoutTimeoutMS = 50;
}

}  // namespace gasmixer
