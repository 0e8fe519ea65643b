/*
 * Tests how the flow controller's replies are decoded. A reply is built here as address, 3, byte
 * count, data and a CRC, and StoreReply places it in a TSerialResponse the way the serial layer
 * would. DecodeRead then fills hex and decimal dumps, float, integer and filtered text values, and
 * a status for wrong lengths and bad checksums. MfcLineAnswered decides whether anything alive
 * replied, and DecodeWriteReply accepts a write only on its exact echo with a valid CRC.
 */
#include "instruments/VogtlinDecode.h"

#include "instruments/ModbusCrc.h"
#include "instruments/VogtlinFrames.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cmath>
#include <limits>

namespace gasmixer {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The CRC a frame ends with, low byte first.
void AppendCrc(Bytes& frame)
{
    // The CRC covers every byte before it.
    const std::uint16_t crc = ModbusCrc16(frame);
    frame.insert(frame.end(), {static_cast<std::uint8_t>(crc & 0xFF), static_cast<std::uint8_t>(crc >> 8)});
}

// A register reply around the data bytes.
Bytes Reply(const Bytes& data, std::uint8_t address = 1)
{
    // The count byte is the data length cut to 8 bits.
    Bytes reply{address, 3, static_cast<std::uint8_t>(data.size())};
    reply.insert(reply.end(), data.begin(), data.end());
    AppendCrc(reply);
    return reply;
}

TSerialResponse Decode(TVogtlinValueType type, const Bytes& reply)
{
    TSerialResponse exchanged;
    StoreReply(exchanged, reply);
    return DecodeRead(type, exchanged);
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

TEST(VogtlinDecode, HexAndDecimalFormsCoverTheWholeReply)
{
    // Four data bytes plus three header bytes and two CRC bytes make 9.
    const Bytes reply = Reply({0x3F, 0x80, 0x00, 0x0A});
    const TSerialResponse r = Decode(TVogtlinValueType::F32, reply);
    char crc[16];
    // The CRC bytes are formatted from the reply rather than written out.
    std::snprintf(crc, sizeof crc, "%02X %02X ", reply[7], reply[8]);
    // Two uppercase hex digits per byte, each followed by a space, including the last.
    EXPECT_EQ(r.AsHex, std::string("01 03 04 3F 80 00 0A ") + crc);
    EXPECT_EQ(r.AsInt, "1 3 4 63 128 0 10 " + std::to_string(reply[7]) + " " + std::to_string(reply[8]) + " ");
    EXPECT_EQ(r.Status, "");
}

struct FloatCase {
    Bytes data;
    std::uint32_t bits;
};

class VogtlinDecodeF32 : public testing::TestWithParam<FloatCase> {};

// Compares bit patterns, because a float comparison would treat -0.0 as equal to 0 and no NaN as
// equal to anything.
TEST_P(VogtlinDecodeF32, DecodesAsTheStandardSays)
{
    const TSerialResponse r = Decode(TVogtlinValueType::F32, Reply(GetParam().data));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(r.AsFloat), GetParam().bits);
}

// The first data byte is the float's most significant byte.
INSTANTIATE_TEST_SUITE_P(Values, VogtlinDecodeF32,
                         testing::Values(FloatCase{{0x3F, 0x80, 0, 0}, 0x3F800000},  // 1.0
                                         FloatCase{{0, 0, 0, 0}, 0},
                                         FloatCase{{0x80, 0, 0, 0}, 0x80000000},        // -0.0
                                         FloatCase{{0, 0, 0, 1}, 1},                    // subnormal
                                         FloatCase{{0x7F, 0x80, 0, 0}, 0x7F800000},     // +inf
                                         FloatCase{{0xFF, 0x80, 0, 0}, 0xFF800000},     // -inf
                                         FloatCase{{0x7F, 0xC0, 0, 1}, 0x7FC00001},     // NaN payload
                                         FloatCase{{0x3E, 0x61, 0x47, 0xAE}, 0x3E6147AE}));

TEST(VogtlinDecode, IntegerReadsUseTheFullRegisters)
{
    // U8 still reads both register bytes: 0x01, 0x2C gives 300, not 0x2C = 44.
    const TSerialResponse u8 = Decode(TVogtlinValueType::U8, Reply({0x01, 0x2C}));
    EXPECT_EQ(u8.AsInteger, 300);
    EXPECT_EQ(u8.AsFloat, 300.0f);

    const TSerialResponse u16 = Decode(TVogtlinValueType::U16, Reply({0xFF, 0xFF}));
    EXPECT_EQ(u16.AsInteger, 65535);

    // The pattern 0xFFFFFFFE reads -2 as an int32, while AsFloat holds the unsigned value
    // 4294967294.
    const TSerialResponse u32 = Decode(TVogtlinValueType::U32, Reply({0xFF, 0xFF, 0xFF, 0xFE}));
    EXPECT_EQ(u32.AsInteger, -2);  // the 32-bit pattern
    EXPECT_EQ(u32.AsFloat, 4294967294.0f);
}

struct TextCase {
    TVogtlinValueType type;
    Bytes data;
    std::string text;
};

class VogtlinDecodeText : public testing::TestWithParam<TextCase> {};

TEST_P(VogtlinDecodeText, KeepsOnlyTheAcceptedCharacters)
{
    EXPECT_EQ(Decode(GetParam().type, Reply(GetParam().data)).AsString, GetParam().text);
}

Bytes Padded(const std::string& text, std::size_t size, std::uint8_t filler)
{
    Bytes bytes = Text(text);
    bytes.resize(size, filler);
    return bytes;
}

// Bytes outside the accepted set (NUL, '-', '.', tab, high bytes, 0x7F) are dropped wherever they
// stand. S8 trims surrounding spaces, while S50 keeps them, including 48 trailing spaces and a
// leading one.
INSTANTIATE_TEST_SUITE_P(
    Texts, VogtlinDecodeText,
    testing::Values(TextCase{TVogtlinValueType::S8, Padded("N2", 8, 0), "N2"},
                    TextCase{TVogtlinValueType::S8, Padded("Ar*", 8, ' '), "Ar*"},
                    TextCase{TVogtlinValueType::S8, Text("  g/min "), "g/min"},
                    TextCase{TVogtlinValueType::S8, Text("GSC-B4.1"), "GSCB41"},
                    TextCase{TVogtlinValueType::S8, Bytes{'O', 0xB2, 0x80, 0xFF, '\t', '%', 0, '_'}, "O%_"},
                    TextCase{TVogtlinValueType::S50, Padded("O2", 50, ' '), "O2" + std::string(48, ' ')},
                    TextCase{TVogtlinValueType::S50, Padded(" Air, 5% CO2 / N2*", 50, 0),
                             " Air, 5% CO2 / N2*"},
                    TextCase{TVogtlinValueType::S50, Padded("a.b-c;d", 50, 0x7F), "abcd"}));

TEST(VogtlinDecode, RepliesOfTheRightLengthAreJudgedByTheirChecksumOnly)
{
    // Header bytes that match nothing still pass, because U8's 7-byte length and the CRC are all
    // that is checked.
    Bytes reply{9, 0x83, 77, 0x01, 0x2C};  // wrong address, function and count
    AppendCrc(reply);
    const TSerialResponse r = Decode(TVogtlinValueType::U8, reply);
    EXPECT_EQ(r.Status, "");
    EXPECT_EQ(r.AsInteger, 300);

    // A corrupted value is never taken for a reading.
    Bytes corrupted = Reply({0x3F, 0x80, 0x00, 0x00});
    // Flips a bit in the second data byte, turning 0x80 into 0xC0, which breaks the CRC.
    corrupted[4] ^= 0x40;
    const TSerialResponse bad = Decode(TVogtlinValueType::F32, corrupted);
    EXPECT_EQ(bad.Status, "Reply failed its checksum");
    // A reply that fails its checksum yields NaN, not a number.
    EXPECT_TRUE(std::isnan(bad.AsFloat));
}

TEST(VogtlinDecode, TheLineAnsweredOnlyWithAWholeFrame)
{
    // Stores the reply, then puts in the status the serial layer reported.
    const auto answered = [](const Bytes& reply, const std::string& status) {
        TSerialResponse r;
        StoreReply(r, reply);
        r.Status = status;
        return MfcLineAnswered(r);
    };
    // An exception-style frame with a valid CRC counts as an answer despite the length status.
    Bytes exception{1, 0x83, 0x02};
    AppendCrc(exception);
    // Three noise bytes ahead of a good frame, so the buffer as a whole is no frame.
    Bytes noisy{0x00, 0xFF, 0x13};
    const Bytes healthy = Reply({0x3F, 0x80, 0x00, 0x00});
    noisy.insert(noisy.end(), healthy.begin(), healthy.end());
    EXPECT_TRUE(answered(healthy, ""));
    EXPECT_TRUE(answered(exception, "Wrong amount of data waiting")) << "a refusal shows the controller alive";
    EXPECT_FALSE(answered(noisy, "Wrong amount of data waiting")) << "noise shows nothing alive";
    EXPECT_FALSE(answered({}, "Timeout while waiting for response"));
}

struct FailureCase {
    TVogtlinValueType type;
    std::size_t length;
    const char* status;
};

class VogtlinDecodeFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(VogtlinDecodeFailure, OtherLengthsLeaveTheValuesAloneExceptTheFloat)
{
    const FailureCase c = GetParam();
    TSerialResponse exchanged;
    // The serial status is preset to a timeout. DecodeRead replaces it for lengths 0 and 256 as
    // well.
    exchanged.Status = "Timeout while waiting for response";
    StoreReply(exchanged, Bytes(c.length, 0x31));
    const TSerialResponse r = DecodeRead(c.type, exchanged);

    EXPECT_EQ(r.Status, c.status);
    EXPECT_EQ(r.AsHex, "");
    EXPECT_EQ(r.AsInt, "");
    EXPECT_EQ(r.AsInteger, 0);
    EXPECT_EQ(r.AsString, "");
    if (c.type == TVogtlinValueType::F32) {
        // F32 gets a NaN bit pattern, while every other type keeps 0.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(r.AsFloat), 0xFFC00000u);
    } else {
        EXPECT_EQ(r.AsFloat, 0.0f);
    }
}

// Expected lengths are 3 header bytes plus data plus 2 CRC bytes: 9 for F32, 7 for U8, 13 for S8,
// 55 for S50. A 256-byte store reads as no result, matching the zero length the serial layer
// records for 256 bytes.
INSTANTIATE_TEST_SUITE_P(
    Lengths, VogtlinDecodeFailure,
    testing::Values(FailureCase{TVogtlinValueType::F32, 0, "No result to read"},
                    FailureCase{TVogtlinValueType::F32, 5, "Wrong amount of data waiting"},
                    FailureCase{TVogtlinValueType::F32, 7, "Wrong amount of data waiting"},
                    FailureCase{TVogtlinValueType::F32, 256, "No result to read"},
                    FailureCase{TVogtlinValueType::U8, 5, "Wrong amount of data waiting"},
                    FailureCase{TVogtlinValueType::U8, 9, "Wrong amount of data waiting"},
                    FailureCase{TVogtlinValueType::U32, 0, "No result to read"},
                    FailureCase{TVogtlinValueType::S8, 12, "Wrong amount of data waiting"},
                    FailureCase{TVogtlinValueType::S50, 54, "Wrong amount of data waiting"}));

TEST(VogtlinDecode, AcceptedCharacterSet)
{
    std::string accepted;
    // Runs through all 256 byte values, so the set is checked in full.
    for (int b = 0; b < 256; ++b)
        if (IsAcceptedTextByte(static_cast<std::uint8_t>(b))) accepted += static_cast<char>(b);
    // Space, %, *, comma, slash, digits, letters and underscore.
    EXPECT_EQ(accepted,
              " %*,/0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz");
}

// A write counts as done only on the controller's echo of address,
// function, register and count with a good CRC.
TEST(VogtlinDecode, AWriteIsConfirmedOnlyByItsEcho)
{
    // A write request built from 1, 6 and 0.25. Only its first six bytes come back in a correct
    // echo.
    const std::vector<std::uint8_t> request = BuildWriteF32Request(1, 6, 0.25f);
    const auto withCrc = [](Bytes frame) {
        const std::uint16_t crc = ModbusCrc16(frame);
        frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
        frame.push_back(static_cast<std::uint8_t>(crc >> 8));
        return frame;
    };
    // The first six bytes with a fresh CRC.
    const Bytes echo = withCrc(Bytes(request.begin(), request.begin() + 6));
    Bytes badCrc = echo;
    // Flips a bit of the CRC's high byte.
    badCrc[7] ^= 0x01;
    Bytes otherRegister(request.begin(), request.begin() + 6);
    // Changes byte 3, so the echo names a different register.
    otherRegister[3] += 1;
    const Bytes exception = withCrc({1, 0x90, 0x02});
    struct Case {
        const char* name;
        Bytes reply;
        std::string lineStatus;  // what the serial layer said
        std::string status;
    } cases[] = {
        {"echo", echo, "", ""},
        {"bad CRC", badCrc, "", "Write not acknowledged"},
        {"other register", withCrc(otherRegister), "", "Write not acknowledged"},
        {"other controller", withCrc({2, request[1], request[2], request[3], request[4], request[5]}), "",
         "Write not acknowledged"},
        {"exception", exception, "", "Write not acknowledged"},
        {"half an echo", Bytes(echo.begin(), echo.begin() + 4), "", "Write not acknowledged"},
        {"nothing", {}, "", "No result to read"},
        {"silent line", {}, "Timeout while waiting for response", "Timeout while waiting for response"},
    };
    // A clean line with an empty reply reads as no result, while a silent line keeps the serial
    // status.
    for (const Case& c : cases) {
        TSerialResponse exchanged;
        StoreReply(exchanged, c.reply);
        exchanged.Status = c.lineStatus;
        EXPECT_EQ(DecodeWriteReply(request, exchanged).Status, c.status) << c.name;
    }
}

}  // namespace
}  // namespace gasmixer
