#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gasmixer {

// Where the remote server listens.
struct ListenAddress {
    std::string Host = "127.0.0.1";
    std::uint16_t Port = 0;

    friend bool operator==(const ListenAddress&, const ListenAddress&) = default;
};

inline constexpr std::uint16_t DefaultApiPort = 8470;

// "[ADDRESS:]PORT": "8470", "0.0.0.0:8470", "[::1]:8470". Nothing when the
// port is not 1 to 65535 or the address is not a numeric IP address.
std::optional<ListenAddress> ParseListenAddress(std::string_view text);

// Whether only this machine can reach the address.
bool IsLoopback(const std::string& host);

}  // namespace gasmixer
