// Arbitrary bytes as a remote client's request body and as a listen address:
// what is taken is in range, what is refused says why with a client error.
#include "remote/ListenAddress.h"
#include "remote/RequestBodies.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

using namespace gasmixer;

namespace {

void Require(bool condition)
{
    if (!condition) __builtin_trap();
}

void CheckError(const BodyError& error)
{
    Require(error.Status == 400 || error.Status == 422);
    Require(!error.Message.empty());
}

void CheckMixture(std::string_view body)
{
    const auto parsed = ParseMixtureBody(body);
    if (const auto* error = std::get_if<BodyError>(&parsed)) return CheckError(*error);
    const MixtureBody& mixture = std::get<MixtureBody>(parsed);
    Require(mixture.GasAPpm >= 0 && mixture.GasAPpm <= MaxPpm);
    Require(mixture.H2OPpm >= 0 && mixture.H2OPpm <= MaxPpm);
    Require(mixture.GasAPpm + mixture.H2OPpm <= MaxPpm);
    if (mixture.GasBLimit) Require(std::isfinite(*mixture.GasBLimit) && *mixture.GasBLimit > 0);
}

void CheckMode(std::string_view body)
{
    const auto parsed = ParseModeBody(body);
    if (const auto* error = std::get_if<BodyError>(&parsed)) return CheckError(*error);
    const ModeRequest mode = std::get<ModeRequest>(parsed);
    Require(mode == ModeRequest::Stop || mode == ModeRequest::Flush || mode == ModeRequest::Bypass);
}

void CheckAddress(std::string_view text)
{
    const auto address = ParseListenAddress(text);
    if (!address) return;
    Require(address->Port != 0);
    Require(!address->Host.empty());
    // The address it names reads back as the same address.
    Require(ParseListenAddress(address->Host.find(':') == std::string::npos
                                   ? address->Host + ":" + std::to_string(address->Port)
                                   : "[" + address->Host + "]:" + std::to_string(address->Port)) == address);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckMixture(text);
    CheckMode(text);
    CheckAddress(text);
    // The bytes as a field's value too, where an empty corpus seldom gets.
    for (const char* field : {R"({"a_ppm":)", R"({"a_ppm":0,"h2o_ppm":)", R"({"a_ppm":0,"b_limit":)"})
        CheckMixture(std::string(field).append(text).append("}"));
    CheckMode(std::string(R"({"mode":)").append(text).append("}"));
    return 0;
}
