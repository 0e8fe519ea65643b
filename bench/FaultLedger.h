#pragma once

#include "bench/FaultCase.h"
#include "bench/FaultDayView.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace gasmixer::bench {

// The faults of a day and what answered them, judged as they end. Times in
// monotonic seconds.
class FaultLedger {
public:
    // Every fault's alarm is due within 3 s of its start (a supply's within
    // the delivery watch's window and 3 s). The lost-line watch sees a line
    // change within a second: a quiet line is asked every half second, the
    // look that sees its answer or its silence comes at a tick, or the next
    // when the sum in days rounds down. So a lost line stops the run within
    // the stop time and that second, and a fault's silence can still stop it
    // in the second after the line came back.
    static constexpr double LineAlarmS = 3.0;
    static constexpr double TickS = 0.25;
    static constexpr double LineChangeSeenS = 1.0;
    // The delivery watch's window for a constant flow.
    static constexpr double DeliveryWindowS = 60.0;

    explicit FaultLedger(int lineLostStopS) : stopS_(lineLostStopS) {}

    void Injected(const FaultCase& fault, double now, double until, bool running);
    // The news of a tick, and whether the mixer runs after it.
    void Take(const std::vector<FaultDayView::News>& news, bool running, double now);
    // What the equipment showed after a lost-line stop: "" for the right
    // state; `unsafeReported` when the silent board's valves stood unconfirmed.
    void SafeStateSeen(const std::string& problem, bool unsafeReported);
    // The instruments answer again from `now`; the fault is judged once what
    // it left is seen, at SettleAt().
    void Lifted(double now);
    void Settled();

    bool Active() const { return current_.has_value(); }
    bool LiftedActive() const { return current_ && current_->Lifted; }
    double SettleAt() const { return current_ ? current_->Until + LineChangeSeenS : 0.0; }
    const FaultCase* ActiveCase() const { return current_ ? current_->Case : nullptr; }
    // When the active fault is to be cleared.
    double Until() const { return current_ ? current_->Until : 0.0; }
    // A lost-line stop during the active fault, not yet looked at.
    std::optional<double> StopToInspect() const;

    // Every failure, one line each.
    const std::vector<std::string>& Failures() const { return failures_; }
    void Fail(const std::string& why) { failures_.push_back(why); }
    void Print() const;
    int Injections() const;

private:
    struct Record {
        const FaultCase* Case = nullptr;
        double Start = 0.0;
        double Until = 0.0;
        double AlarmDue = 0.0;
        std::optional<double> AlarmAt;
        bool Lifted = false;
        bool Running = false;  // as the fault ends, or stops the run
        double RunningFrom = 0.0;  // a run that began during the fault is stopped at once
        std::optional<double> StoppedAt;
        bool Inspected = false;
    };
    struct Counts {
        int Injected = 0;
        int AlarmedInTime = 0;
        int Stops = 0;
        double WorstLatencyS = 0.0;
    };

    void Judge(const Record& record);

    int stopS_;
    std::optional<Record> current_;
    std::map<std::string, Counts> byCase_;
    int alarmsRaised_ = 0;
    int alarmsWithoutFault_ = 0;
    int deliveryAlarms_ = 0;
    int lostLineStops_ = 0;
    int stopsAfterLift_ = 0;
    int safeConfirmed_ = 0;
    int unsafeReported_ = 0;
    std::vector<std::string> failures_;
};

}  // namespace gasmixer::bench
