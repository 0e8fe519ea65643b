#pragma once

#include "remote/ListenAddress.h"

#include <string>

namespace gasmixer {

// The remote access as the Setup tab sets it and the settings file keeps it.
struct RemoteSettings {
    bool Enabled = false;
    ListenAddress Address{"127.0.0.1", DefaultApiPort};
    std::string ReadToken;
    std::string ControlToken;
    bool AllowControl = false;

    friend bool operator==(const RemoteSettings&, const RemoteSettings&) = default;
};

// What the file holds; defaults for what it lacks or cannot be read.
RemoteSettings ReadRemoteSettings(const std::string& path);
// Writes them and leaves the file readable by its owner only, since it holds
// the tokens. False when the file could not be written.
bool WriteRemoteSettings(const std::string& path, const RemoteSettings& settings);
// Both tokens, made new where one is missing.
RemoteSettings WithTokens(RemoteSettings settings);

}  // namespace gasmixer
