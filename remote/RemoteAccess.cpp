/*
 * Starts, restarts or stops the remote server as the settings change, while the model and its
 * queued view live as long as this object, so each new server is handed the same model. Apply
 * keeps the running server when only tokens or control change, and makes a new one when the
 * address changes. `serving_` and `port_` are set only after a listen succeeds, so they describe
 * the server that actually runs.
 */
#include "remote/RemoteAccess.h"

namespace gasmixer {

namespace {

// Where it listens and what it allows, and a warning beyond this computer.
std::vector<std::string> ServingLines(const RemoteSettings& settings, std::uint16_t port)
{
    std::vector<std::string> lines{"Remote access on http://" + settings.Address.Host + ":" + std::to_string(port) +
                                   "/" + (settings.AllowControl ? "" : " (read only)")};
    if (!IsLoopback(settings.Address.Host))
        lines.push_back("Warning: remote access listens on " + settings.Address.Host +
                        ", beyond this computer. Keep it on 127.0.0.1, or reach it through an SSH tunnel or a "
                        "TLS reverse proxy.");
    return lines;
}

}  // namespace

// `queued_` is built from `model_` and `context_`, so those two members must stay declared before
// it.
RemoteAccess::RemoteAccess(TAccuracySettings accuracy, RemoteHost host)
    : model_(std::move(accuracy)), queued_(model_, context_), host_(std::move(host))
{
}

RemoteAccess::~RemoteAccess() = default;

std::vector<std::string> RemoteAccess::Apply(const RemoteSettings& settings)
{
    if (!settings.Enabled) {
        const bool was = server_ != nullptr;
        server_.reset();
        serving_.reset();
        port_.reset();
        return was ? std::vector<std::string>{"Remote access stopped"} : std::vector<std::string>{};
    }
    // New tokens or control take effect at once; a new address needs a new server.
    if (server_ && serving_ && serving_->Address == settings.Address) {
        server_->SetTokens({settings.ReadToken, settings.ControlToken, settings.AllowControl});
        serving_ = settings;
        return ServingLines(settings, *port_);
    }
    // The old server is destroyed before the new one listens; when the listen fails, nothing
    // serves afterwards and only the error line is returned.
    server_.reset();
    port_.reset();
    auto server = std::make_unique<RemoteServer>(model_, host_);
    server->SetTokens({settings.ReadToken, settings.ControlToken, settings.AllowControl});
    std::string error;
    const std::optional<std::uint16_t> port = server->Listen(settings.Address, error);
    if (!port) return {error};
    server_ = std::move(server);
    serving_ = settings;
    port_ = port;
    return ServingLines(settings, *port);
}

}  // namespace gasmixer
