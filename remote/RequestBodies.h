#pragma once

#include "mixer/MixerState.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace gasmixer {

// A request body that cannot be taken: its HTTP status (400 for a malformed
// body, an unknown field or a wrong type; 422 for a value out of range) and
// the reason, naming the field.
struct BodyError {
    int Status = 400;
    std::string Message;
    friend bool operator==(const BodyError&, const BodyError&) = default;
};

// POST /api/v1/mixture: {"a_ppm":2000,"h2o_ppm":0,"b_limit":0.5}; only a_ppm
// is needed.
struct MixtureBody {
    int GasAPpm = 0;
    int H2OPpm = 0;
    std::optional<double> GasBLimit;  // g/min
    friend bool operator==(const MixtureBody&, const MixtureBody&) = default;
};
std::variant<MixtureBody, BodyError> ParseMixtureBody(std::string_view body);

// POST /api/v1/mode: {"mode":"stop"|"flush"|"bypass"}.
enum class ModeRequest { Stop, Flush, Bypass };
std::variant<ModeRequest, BodyError> ParseModeBody(std::string_view body);
const char* ModeRequestName(ModeRequest mode);

inline constexpr int MaxPpm = 1'000'000;

}  // namespace gasmixer
