/*
 * Owns a mixer and passes on what it tells. The session is itself the mixer's view: it keeps the
 * last state snapshot under its own lock for any thread, then tells each attached view and finally
 * the remote access. The remote access is made first, and its commands come back through Post. The
 * mixer comes next and is destroyed before the remote access.
 */
#include "session/MixerSession.h"

#include "mixer/MixerThread.h"
#include "remote/RemoteAccess.h"

#include <algorithm>

namespace gasmixer {

MixerSession::MixerSession(MixerServices services, Options options)
{
    if (options.remote)
        remote_ = std::make_unique<RemoteAccess>(
            std::move(options.remote->accuracy),
            RemoteHost{[this](MixerCommand command, CommandReply reply) { Post(std::move(command), std::move(reply)); },
                       options.remote->clock ? *options.remote->clock : services.monotonic, options.remote->limits});
    mixer_ = std::make_unique<TMixer>(std::move(services), static_cast<MixerView&>(*this));
    snapshot_ = mixer_->Snapshot();
    // With no thread yet, a wake runs the pending commands at once, unless a tick is in progress
    // and will reach them.
    mixer_->SetWake([mixer = mixer_.get()] {
        if (!mixer->Ticking()) mixer->RunPending();
    });
}

// With no thread, Close runs directly on the front-end's thread. In either case the mixer is gone
// before the remote access it tells.
MixerSession::~MixerSession()
{
    // The shut-down runs on the mixer's thread before the thread ends.
    if (thread_) thread_.reset();
    else mixer_->Close();
    mixer_.reset();
    remote_.reset();
}

void MixerSession::StartThread()
{
    if (!thread_) thread_ = std::make_unique<MixerThread>(*mixer_);
}

void MixerSession::Attach(MixerView& view)
{
    const std::lock_guard lock(viewsMutex_);
    views_.push_back(&view);
}

void MixerSession::Detach(MixerView& view)
{
    const std::lock_guard lock(viewsMutex_);
    std::erase(views_, &view);
}

MixerSnapshot MixerSession::Snapshot() const
{
    const std::lock_guard lock(snapshotMutex_);
    return snapshot_;
}

void MixerSession::Tell(const MixerEvent& event)
{
    if (const auto* state = std::get_if<told::StateChanged>(&event)) {
        const std::lock_guard lock(snapshotMutex_);
        snapshot_ = state->Snapshot;
    }
    const std::lock_guard lock(viewsMutex_);
    // By index: a view told may attach another.
    for (std::size_t i = 0; i < views_.size(); ++i) views_[i]->Tell(event);
    if (remote_) remote_->View().Tell(event);
}

}  // namespace gasmixer
