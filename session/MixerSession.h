#pragma once

#include "mixer/Mixer.h"
#include "mixer/MixerView.h"
#include "remote/HttpConnections.h"
#include "uncertainty/AccuracySettings.h"

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace gasmixer {

class MixerThread;
class RemoteAccess;

// A mixer and what runs it: the mixer, its thread, the views it tells and,
// when asked for, the remote access. The window, gasmixer-run and the
// benches each make one and are its clients: they post commands and take
// what it tells. Made, used and ended on one thread, the front-end's.
class MixerSession final : private MixerView {
public:
    // The remote access, whose model watches the mixer from its first
    // exchange, so that a server enabled later knows the set-up.
    struct RemoteOptions {
        TAccuracySettings accuracy{};  // the budgets' until told another
        // The server's time-outs; the mixer's monotonic clock when null.
        const MonotonicClock* clock = nullptr;
        ConnectionLimits limits{};
    };
    struct Options {
        std::optional<RemoteOptions> remote;
    };

    MixerSession(MixerServices services, Options options);
    // Closes the mixer, on its thread when it has one, and ends that thread.
    ~MixerSession() override;
    MixerSession(const MixerSession&) = delete;
    MixerSession& operator=(const MixerSession&) = delete;

    // The mixer ticks on a thread of its own from now on. Until then, a
    // command posted runs at once unless a tick is running, and ticks come
    // only when the front-end steps them.
    void StartThread();

    // Told what the mixer tells, in the order attached, the remote access
    // after them; on whatever thread the mixer tells it. Detach returns
    // once nothing is being told to the view any more.
    void Attach(MixerView& view);
    void Detach(MixerView& view);

    // Any thread: a command run on the mixer's thread between ticks; a Stop
    // or the close cuts the tick in hand short.
    void Post(MixerCommand command) { mixer_->Post(std::move(command)); }
    // The same, and `reply` is called on the mixer's thread with what it left.
    void Post(MixerCommand command, CommandReply reply) { mixer_->Post(std::move(command), std::move(reply)); }

    // Any thread: the mixer as it last told its state.
    MixerSnapshot Snapshot() const;

    // Nothing unless asked for.
    RemoteAccess* Remote() { return remote_.get(); }

    // The mixer itself: only on the thread that runs it, that is the
    // front-end's before StartThread, or from a posted command.
    TMixer& Mixer() { return *mixer_; }

private:
    void Tell(const MixerEvent& event) override;

    // Held while telling, so that a view detached is told no more; the
    // same thread may tell again from inside a view (a command it posts
    // runs at once without a thread).
    std::recursive_mutex viewsMutex_;
    std::vector<MixerView*> views_;
    mutable std::mutex snapshotMutex_;
    MixerSnapshot snapshot_;
    // Made before the mixer and gone after it.
    std::unique_ptr<RemoteAccess> remote_;
    std::unique_ptr<TMixer> mixer_;
    std::unique_ptr<MixerThread> thread_;
};

}  // namespace gasmixer
