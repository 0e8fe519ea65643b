#pragma once

#include <string>
#include <string_view>

namespace gasmixer {

// A bearer token: 32 random bytes from the system's source, as 64 hex digits.
std::string NewAccessToken();

// Whether `offered` is `expected`, in a time that tells nothing of where they
// differ. An empty expected token matches nothing.
bool SameToken(std::string_view offered, std::string_view expected);

}  // namespace gasmixer
