/*
 * Sample compares the exchange counts with those seen at the last tick, moves the silence start
 * and the last exchange time, and returns whether the alarm begins or ends. SilentSeconds and
 * QuietSeconds read that state, and Restart clears it.
 */
#include "regulation/LineWatch.h"

#include "common/DateTime.h"
#include "common/TextFormat.h"

namespace gasmixer {

LineVerdict TLineWatch::Sample(const LineExchanges& counts, double now)
{
    // A changed counter means at least one exchange of that kind since the last tick.
    const bool answered = counts.Answered != seen_.Answered;
    const bool unanswered = counts.Unanswered != seen_.Unanswered;
    seen_ = counts;
    // Until the silence began, the last look that saw an exchange saw an answer.
    const double lastAnswer = lastExchange_.value_or(now);
    // The first sample starts the quiet clock even when nothing was exchanged.
    if (answered || unanswered || !lastExchange_) lastExchange_ = now;
    if (answered) {
        silentSince_.reset();
        if (!alarmed_) return LineVerdict::Unchanged;
        alarmed_ = false;
        return LineVerdict::AlarmEnds;
    }
    // For example, an answer seen at tick t, then only unanswered exchanges at t+1 s, puts the
    // silence start at t, so the alarm comes once 2.25 s have passed since t.
    if (unanswered && !silentSince_) silentSince_ = lastAnswer;
    if (alarmed_ || SilentSeconds(now) < AlarmAfterS) return LineVerdict::Unchanged;
    alarmed_ = true;
    return LineVerdict::Alarm;
}

double TLineWatch::SilentSeconds(double now) const
{
    // The times are in days, so they are scaled to seconds.
    return silentSince_ ? (now - *silentSince_) * SecondsPerDay : 0.0;
}

double TLineWatch::QuietSeconds(double now) const
{
    return lastExchange_ ? (now - *lastExchange_) * SecondsPerDay : 0.0;
}

void TLineWatch::Restart(const LineExchanges& counts)
{
    seen_ = counts;
    silentSince_.reset();
    lastExchange_.reset();
    alarmed_ = false;
}

std::string TLineWatch::StopLine(double stopAfterS) const
{
    return "Stopped: " + AlarmLine() + " for " + FormatFloat("0", stopAfterS) + " s";
}

}  // namespace gasmixer
