#pragma once

#include <string>

namespace gasmixer {

// The entry of both port lists that runs an imaginary mixer.
inline constexpr const char* FakePortName = "Fake port for testing";

// A port with equipment behind it: chosen, and not the imaginary mixer's.
inline bool DevicePort(const std::string& port) { return !port.empty() && port != FakePortName; }

}  // namespace gasmixer
