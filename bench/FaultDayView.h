#pragma once

#include "common/MonotonicClock.h"
#include "mixer/MixerView.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace gasmixer::bench {

// What the mixer tells a day of faults, kept until the bench takes it at
// each tick, so that a day holds no more than a tick's news.
class FaultDayView final : public MixerEventHandler<FaultDayView> {
public:
    // Something told, and when: monotonic seconds.
    struct News {
        enum class Kind { AlarmRose, AlarmEnded, DeliveryShort, DeliveryRecovered, LostLineStop, RowStored, Saved,
                          SaveFailed, Closed, Error };
        Kind What;
        std::string Line;
        double At = 0.0;
    };

    // `stopWaits` lets time pass while a stop waits for the wetting worker.
    FaultDayView(const MonotonicClock& clock, std::function<void()> stopWaits)
        : clock_(clock), stopWaits_(std::move(stopWaits))
    {
    }

    std::vector<News> Take();

    void On(const told::MixerAlarmChanged& news)
    {
        Tell(news.Alarm.Standing ? News::Kind::AlarmRose : News::Kind::AlarmEnded, news.Alarm.Line);
    }
    void On(const told::DeliveryAlarmChanged& news)
    {
        Tell(news.Alarm.Short ? News::Kind::DeliveryShort : News::Kind::DeliveryRecovered, std::string(1, news.Alarm.Gas));
    }
    void On(const told::WorkerStopWaiting&) { stopWaits_(); }
    void On(const told::StoppedForLostLine& news) { Tell(News::Kind::LostLineStop, news.Line); }
    void On(const told::RowStored&) { Tell(News::Kind::RowStored, {}); }
    void On(const told::Saved& news)
    {
        Tell(news.Ok ? News::Kind::Saved : News::Kind::SaveFailed, news.Path);
    }
    void On(const told::Closed& news) { Tell(News::Kind::Closed, news.Outcome.What()); }
    // The journal's problem comes from a thread of its own.
    void On(const told::Error& news) { Tell(News::Kind::Error, news.Message); }

private:
    void Tell(News::Kind kind, std::string line);

    const MonotonicClock& clock_;
    std::function<void()> stopWaits_;
    std::mutex mutex_;
    std::vector<News> news_;
};

}  // namespace gasmixer::bench
