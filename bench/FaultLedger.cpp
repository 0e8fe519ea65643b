/*
 * Keeps one fault record at a time and judges it when the bench settles it. Injected opens the
 * record with its alarm deadline, and Take matches each tick's news against it and tracks whether
 * the mixer runs. StopToInspect and SafeStateSeen carry a lost-line stop through its inspection,
 * then Lifted and Settled close the record, Judge turning it into failures and per-case counts.
 * Settled must come before the next Injected, which replaces any open record unjudged.
 */
#include "bench/FaultLedger.h"

#include <algorithm>
#include <cstdio>

namespace gasmixer::bench {
namespace {

// "+3:25:10" into the day.
std::string At(double seconds)
{
    char text[32];
    const long s = static_cast<long>(seconds);
    // Whole seconds, truncated: 12310.7 s gives +3:25:10.
    std::snprintf(text, sizeof text, "+%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    return text;
}

// Times summed in days are off by a little.
constexpr double Rounding = 1e-6;

}  // namespace

void FaultLedger::Injected(const FaultCase& fault, double now, double until, bool running)
{
    Record record;
    record.Case = &fault;
    record.Start = now;
    record.Until = until;
    record.AlarmDue = now + LineAlarmS;
    record.Running = running;
    record.RunningFrom = now;
    // A supply fault's alarm also waits out the delivery window: injected at 1000 s, it is due by
    // 1063 s.
    if (fault.EmptiesSupply()) record.AlarmDue += DeliveryWindowS;
    current_ = record;
    ++byCase_[fault.Name].Injected;
}

void FaultLedger::Take(const std::vector<FaultDayView::News>& news, bool running, double now)
{
    using Kind = FaultDayView::News::Kind;
    for (const FaultDayView::News& item : news) {
        const bool rose = item.What == Kind::AlarmRose, shortfall = item.What == Kind::DeliveryShort;
        if (rose || shortfall) {
            ++alarmsRaised_;
            if (shortfall) ++deliveryAlarms_;
            // An alarm with no open fault never fails the day.
            if (!current_) {
                // The first few are told, for the reason; the rest counted.
                if (++alarmsWithoutFault_ <= 20)
                    std::printf("alarm with no fault injected, at %s: %s\n", At(item.At).c_str(),
                                shortfall ? ("Gas " + item.Line + " delivery short").c_str() : item.Line.c_str());
                continue;
            }
            const FaultCase& fault = *current_->Case;
            // A delivery alarm answers only a supply fault, and only for that fault's own gas
            // letter; an equipment alarm is matched by the line it names.
            const bool answers = rose ? fault.AnsweredBy(item.Line)
                                      : fault.EmptiesSupply() && item.Line == std::string(1, fault.Gas());
            // Only the first answering alarm sets the latency; later ones leave it unchanged.
            if (answers && !current_->AlarmAt) current_->AlarmAt = item.At;
        } else if (item.What == Kind::LostLineStop) {
            ++lostLineStops_;
            // Only the first matching stop is kept; a second one, or one naming another line,
            // fails the day.
            if (current_ && current_->Case->StopsFor(item.Line) && !current_->StoppedAt) {
                current_->StoppedAt = item.At;
                if (current_->Lifted) ++stopsAfterLift_;
            } else Fail("a lost-line stop with no such line lost, at " + At(item.At) + ": " + item.Line +
                      (current_ ? " (during " + current_->Case->Name + ")" : ""));
        }
    }
    // Once the fault has stopped the run or been lifted, Running and RunningFrom stay as they were
    // at that moment.
    if (!current_ || current_->StoppedAt || current_->Lifted) return;
    // A run begun during the fault restarts the stop clock, since Judge measures the stop from
    // RunningFrom.
    if (running && !current_->Running) current_->RunningFrom = now;
    current_->Running = running;
}

std::optional<double> FaultLedger::StopToInspect() const
{
    // Stays set after the stop until SafeStateSeen marks it inspected, and the bench holds off
    // lifting while it does.
    if (!current_ || !current_->StoppedAt || current_->Inspected) return std::nullopt;
    return current_->StoppedAt;
}

void FaultLedger::SafeStateSeen(const std::string& problem, bool unsafeReported)
{
    // Expects an open record, as the bench calls it only while StopToInspect has a value.
    current_->Inspected = true;
    if (!problem.empty()) Fail(current_->Case->Name + " from " + At(current_->Start) + ": after its stop " + problem);
    else if (unsafeReported) ++unsafeReported_;
    else ++safeConfirmed_;
}

void FaultLedger::Lifted(double now)
{
    // Until becomes the actual lift time, so the judged length is how long the fault lasted.
    current_->Until = now;
    current_->Lifted = true;
}

void FaultLedger::Settled()
{
    // Judges before clearing, which frees the ledger for the next injection.
    Judge(*current_);
    current_.reset();
}

void FaultLedger::Judge(const Record& record)
{
    const FaultCase& fault = *record.Case;
    Counts& counts = byCase_[fault.Name];
    const std::string what = fault.Name + " from " + At(record.Start) + " for " +
                             std::to_string(static_cast<int>(record.Until - record.Start)) + " s";
    if (!record.AlarmAt) {
        Fail(what + ": no alarm");
    } else {
        const double latency = *record.AlarmAt - record.Start;
        counts.WorstLatencyS = std::max(counts.WorstLatencyS, latency);
        if (*record.AlarmAt <= record.AlarmDue + Rounding) ++counts.AlarmedInTime;
        else Fail(what + ": alarm after " + std::to_string(latency) + " s, due within " +
                  std::to_string(record.AlarmDue - record.Start) + " s");
    }
    // Only faults that lose a line are judged on stopping.
    if (!fault.LosesLine()) return;
    // With a 30 s stop time, the run must stop within 31 s.
    const double stopDue = stopS_ + LineChangeSeenS;
    if (record.StoppedAt) {
        ++counts.Stops;
        // Measured from RunningFrom: a run started 10 s into the fault has until 41 s after
        // injection.
        if (*record.StoppedAt - record.RunningFrom > stopDue + Rounding)
            Fail(what + ": the run stopped after " + std::to_string(*record.StoppedAt - record.Start) + " s");
        if (!record.Inspected) Fail(what + ": its stop was not looked at");
    } else if (record.Until - record.Start > stopDue && record.Running) {
        Fail(what + ": the line was lost longer than the stop time and the run went on");
    }
}

int FaultLedger::Injections() const
{
    int injected = 0;
    for (const auto& [name, counts] : byCase_) injected += counts.Injected;
    return injected;
}

void FaultLedger::Print() const
{
    std::printf("alarms due: a lost line's and a refusal's %.0f s after the fault, a supply's %.0f s (the delivery "
                "watch's window and %.0f s); a lost line stops the run within %.2f s\n",
                LineAlarmS, DeliveryWindowS + LineAlarmS, LineAlarmS, stopS_ + LineChangeSeenS);
    std::printf("faults injected by kind (alarm in time / injected, worst latency, lost-line stops):\n");
    // Walks the catalogue, so cases never injected print with zero counts.
    for (const FaultCase& fault : FaultCatalogue()) {
        const auto found = byCase_.find(fault.Name);
        const Counts counts = found == byCase_.end() ? Counts{} : found->second;
        std::printf("  %-28s %3d / %3d  worst %6.2f s  stops %d\n", fault.Name.c_str(), counts.AlarmedInTime,
                    counts.Injected, counts.WorstLatencyS, counts.Stops);
    }
    std::printf("faults injected: %d\n", Injections());
    std::printf("alarms raised: %d (%d of them delivery alarms, %d with no fault injected)\n", alarmsRaised_,
                deliveryAlarms_, alarmsWithoutFault_);
    std::printf("lost-line stops: %d (%d at a confirmed safe state, %d with the silent board's valves reported "
                "unconfirmed; %d seen in the second after the line came back)\n",
                lostLineStops_, safeConfirmed_, unsafeReported_, stopsAfterLift_);
}

}  // namespace gasmixer::bench
