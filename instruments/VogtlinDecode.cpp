/*
 * Judges and decodes the flow controllers' Modbus replies. DecodeRead checks the reply's length
 * against ExpectedReplyLength and its CRC through IsWholeFrame; only then does it fill the hex and
 * decimal dumps and the typed value. DecodeWriteReply accepts a write only on an 8-byte echo of
 * the request with a good CRC. MfcLineAnswered reuses the CRC test to tell a live line from noise.
 */
#include "instruments/VogtlinDecode.h"

#include "instruments/ModbusCrc.h"

#include <algorithm>
#include <bit>
#include <cstdio>

namespace gasmixer {
namespace {

constexpr const char* NoResult = "No result to read";
constexpr const char* WrongLength = "Wrong amount of data waiting";
constexpr const char* NoEcho = "Write not acknowledged";
constexpr const char* BadChecksum = "Reply failed its checksum";
constexpr std::size_t WriteEchoLength = 8;  // address, function, register, count, CRC
constexpr std::uint32_t FailedFloatBits = 0xFFC00000u;  // quiet NaN, sign set
constexpr std::size_t DataStart = 3;                    // byte 4, counted from 1

// Bytes 41 20 00 00 give 0x41200000, which as an IEEE float is 10.0.
std::uint32_t BigEndian32(const std::uint8_t* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
           (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

std::string AcceptedText(const std::uint8_t* p, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        if (IsAcceptedTextByte(p[i])) text += static_cast<char>(p[i]);
    return text;
}

std::string TrimBlanks(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// ResponseLength is clamped to rArray's size, so the span never reaches past the array.
std::span<const std::uint8_t> ReplyBytes(const TSerialResponse& r)
{
    return {r.rArray.data(), std::min<std::size_t>(r.ResponseLength, r.rArray.size())};
}

// A Modbus frame ends in the CRC of what comes before it, low byte first.
bool IsWholeFrame(std::span<const std::uint8_t> reply)
{
    // For an 8-byte echo, the CRC is computed over bytes 0 to 5 and compared with byte 6 plus byte
    // 7 shifted left by eight.
    return reply.size() >= 4 &&
           ModbusCrc16(reply.first(reply.size() - 2)) == (reply[reply.size() - 2] | (reply[reply.size() - 1] << 8));
}

// Reads straight from rArray, relying on DecodeRead having matched the length first. U8 and U16
// both take two bytes big-endian: 01 2C gives 300. For U32, AsInteger is the signed bit pattern
// while AsFloat comes from the unsigned value, so FF FF FF FF gives -1 and about 4.29e9. S8 is
// filtered and blank-trimmed; S50 is only filtered.
void DecodeValue(TVogtlinValueType type, TSerialResponse& r)
{
    const std::uint8_t* data = r.rArray.data() + DataStart;
    switch (type) {
    case TVogtlinValueType::U8:
    case TVogtlinValueType::U16:
        r.AsInteger = 256 * data[0] + data[1];
        r.AsFloat = static_cast<float>(r.AsInteger);
        break;
    case TVogtlinValueType::U32: {
        const std::uint32_t value = BigEndian32(data);
        r.AsInteger = std::bit_cast<std::int32_t>(value);
        r.AsFloat = static_cast<float>(value);
        break;
    }
    case TVogtlinValueType::F32: r.AsFloat = std::bit_cast<float>(BigEndian32(data)); break;
    case TVogtlinValueType::S8: r.AsString = TrimBlanks(AcceptedText(data, 8)); break;
    case TVogtlinValueType::S50: r.AsString = AcceptedText(data, 50); break;
    }
}

}  // namespace

bool IsAcceptedTextByte(std::uint8_t b)
{
    return b == ' ' || b == '%' || b == '*' || b == ',' || b == '/' || b == '_' ||
           (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

TSerialResponse DecodeRead(TVogtlinValueType type, TSerialResponse r)
{
    const bool rightLength = r.ResponseLength == ExpectedReplyLength(type);
    if (rightLength && IsWholeFrame(ReplyBytes(r))) {
        // Byte 0x0A adds "0A " to AsHex and "10 " to AsInt.
        for (std::size_t i = 0; i < r.ResponseLength; ++i) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02X ", r.rArray[i]);
            r.AsHex += hex;
            r.AsInt += std::to_string(r.rArray[i]) + ' ';
        }
        DecodeValue(type, r);
        r.Status.clear();
        return r;
    }
    // Any status from the serial layer is replaced here, so a timeout with no bytes reads as "No
    // result to read". A reply of the right length with a bad CRC is reported as a checksum
    // failure, and any other length as the wrong amount.
    r.Status = r.ResponseLength == 0 ? NoResult : rightLength ? BadChecksum : WrongLength;
    if (type == TVogtlinValueType::F32) r.AsFloat = std::bit_cast<float>(FailedFloatBits);
    return r;
}

TSerialResponse DecodeWriteReply(std::span<const std::uint8_t> request, TSerialResponse r)
{
    const std::span<const std::uint8_t> reply = ReplyBytes(r);
    // The first six bytes must match the request byte for byte, so an echo naming another register
    // is reported as not acknowledged.
    const bool echoed = reply.size() == WriteEchoLength && request.size() >= 6 &&
                        std::equal(reply.begin(), reply.begin() + 6, request.begin()) && IsWholeFrame(reply);
    if (echoed)
        r.Status.clear();
    else if (r.ResponseLength > 0)
        r.Status = NoEcho;
    else if (r.Status.empty())
        r.Status = NoResult;  // a line's own failure keeps its words
    return r;
}

bool MfcLineAnswered(const TSerialResponse& response)
{
    // A whole frame counts even when the decoders reject it, for example an echo that does not
    // match the request.
    return response.Status.empty() || IsWholeFrame(ReplyBytes(response));
}

}  // namespace gasmixer
