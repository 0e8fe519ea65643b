#pragma once

namespace gasmixer {

// The entry of both port lists that runs an imaginary mixer.
inline constexpr const char* FakePortName = "Fake port for testing";

}  // namespace gasmixer
