#pragma once

#include "mixer/MixerView.h"
#include "mixer/ThreadWake.h"

#include <QObject>
#include <QThread>

#include <deque>
#include <exception>
#include <mutex>
#include <optional>

namespace gasmixer {

// Hands what the mixer tells over to the thread of a window: at once when
// told on that thread, otherwise queued, in order. The queue is our own, so
// that the hand-over is ordered by a lock the thread sanitizer sees; Qt's
// event only wakes the window thread. News for a window that is gone is
// dropped with it.
class QueuedMixerView final : public MixerView {
public:
    // `context` is the window: the queue is drained on its thread.
    QueuedMixerView(MixerView& target, QObject& context)
        : target_(target), context_(context), wake_([this] { Drain(); })
    {
    }
    // The mixer's thread has ended: take the lock it released last.
    ~QueuedMixerView() override { const std::lock_guard lock(mutex_); }

    void Tell(const MixerEvent& event) override
    {
        if (QThread::currentThread() == context_.thread()) {
            Drain();  // what came from other threads first, in order
            target_.Tell(event);
            return;
        }
        bool wake = false;
        {
            const std::lock_guard lock(mutex_);
            wake = queue_.empty();
            queue_.push_back(event);
        }
        if (wake) wake_.Wake();
    }

private:
    void Drain()
    {
        for (;;) {
            std::optional<MixerEvent> event;
            {
                const std::lock_guard lock(mutex_);
                if (queue_.empty()) return;
                event = std::move(queue_.front());
                queue_.pop_front();
            }
            // A piece of news that fails to show ends only itself; the queue goes on.
            try {
                target_.Tell(*event);
            } catch (const std::exception& e) {
                target_.Tell(told::Error{e.what()});
            }
        }
    }

    MixerView& target_;
    QObject& context_;
    ThreadWake wake_;
    std::mutex mutex_;
    std::deque<MixerEvent> queue_;
};

}  // namespace gasmixer
