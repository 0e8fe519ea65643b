/*
 * Makes random bearer tokens and compares an offered token with an expected one, byte by byte.
 */
#include "remote/AccessTokens.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <array>
#include <cstdint>

namespace gasmixer {

std::string NewAccessToken()
{
    std::array<quint32, 8> words{};
    // Eight 32-bit words make 32 bytes, which toHex turns into 64 lowercase hex digits.
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char*>(words.data()), sizeof(words));
    return bytes.toHex().toStdString();
}

bool SameToken(std::string_view offered, std::string_view expected)
{
    if (expected.empty()) return false;
    // Every byte of the expected token is looked at, whatever was offered.
    std::uint8_t difference = offered.size() == expected.size() ? 0 : 1;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const char offeredByte = i < offered.size() ? offered[i] : '\0';
        difference |= static_cast<std::uint8_t>(offeredByte ^ expected[i]);
    }
    return difference == 0;
}

}  // namespace gasmixer
