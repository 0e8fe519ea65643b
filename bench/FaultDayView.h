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
class FaultDayView final : public MixerView {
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

    void MixerAlarmChanged(const MixerAlarm& alarm) override
    {
        Tell(alarm.Standing ? News::Kind::AlarmRose : News::Kind::AlarmEnded, alarm.Line);
    }
    void DeliveryAlarmChanged(const DeliveryAlarm& alarm) override
    {
        Tell(alarm.Short ? News::Kind::DeliveryShort : News::Kind::DeliveryRecovered, std::string(1, alarm.Gas));
    }
    void WorkerStopWaiting(const std::string&) override { stopWaits_(); }
    void StoppedForLostLine(const std::string& line) override { Tell(News::Kind::LostLineStop, line); }
    void RowStored(int, const RecordRow&) override { Tell(News::Kind::RowStored, {}); }
    void Saved(const std::string& path, bool ok) override
    {
        Tell(ok ? News::Kind::Saved : News::Kind::SaveFailed, path);
    }
    void Closed(const CloseOutcome& outcome) override { Tell(News::Kind::Closed, outcome.What()); }
    // The journal's problem comes from a thread of its own.
    void Error(const std::string& message) override { Tell(News::Kind::Error, message); }

private:
    void Tell(News::Kind kind, std::string line);

    const MonotonicClock& clock_;
    std::function<void()> stopWaits_;
    std::mutex mutex_;
    std::vector<News> news_;
};

}  // namespace gasmixer::bench
