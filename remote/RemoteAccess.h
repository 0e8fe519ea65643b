#pragma once

#include "mixer/QueuedMixerView.h"
#include "remote/RemoteModel.h"
#include "remote/RemoteServer.h"
#include "remote/RemoteSettings.h"

#include <QObject>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gasmixer {

// The remote access of a front-end: the model of the mixer it keeps from
// the start, so that a server enabled later knows the set-up, and the server
// while enabled. Made and used on the front-end's thread.
class RemoteAccess {
public:
    RemoteAccess(TAccuracySettings accuracy, RemoteHost host);
    ~RemoteAccess();

    // What the mixer tells, handed over to this thread.
    MixerView& View() { return queued_; }
    RemoteModel& Model() { return model_; }

    // Serves as `settings` say, or stops; the lines to show: where it
    // listens and whether it allows control, a warning beyond this computer,
    // or why it cannot.
    std::vector<std::string> Apply(const RemoteSettings& settings);
    // The port served; nothing while off.
    std::optional<std::uint16_t> Port() const { return port_; }
    RemoteServer* Server() { return server_.get(); }

private:
    QObject context_;
    RemoteModel model_;
    QueuedMixerView queued_;
    RemoteHost host_;
    std::unique_ptr<RemoteServer> server_;
    std::optional<RemoteSettings> serving_;
    std::optional<std::uint16_t> port_;
};

}  // namespace gasmixer
