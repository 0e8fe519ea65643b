#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace gasmixer {

// How many exchanges a serial line has had, answered or not.
struct LineExchanges {
    std::uint64_t Answered = 0;
    std::uint64_t Unanswered = 0;
};

// What a line's silence calls for at a tick.
enum class LineVerdict { Unchanged, Alarm, AlarmEnds };

// Watches one serial line from its exchange counts, sampled each tick: a line
// that has not answered for AlarmAfterS since it last did, and was asked in
// between, raises its alarm; an answer ends it. How long it has been silent
// decides the run's stop. The silence counts from the last answer, not from
// the first unanswered exchange, so a fault is told within 3 s of its start
// whether the line is busy or only asked now and then: three quarters of a
// second are left for the tick that sees the last answer and the tick that
// sees the silence, ticks that time-outs stretch included.
class TLineWatch {
public:
    static constexpr double AlarmAfterS = 2.25;

    explicit TLineWatch(std::string name) : name_(std::move(name)) {}

    // now: monotonic days.
    LineVerdict Sample(const LineExchanges& counts, double now);
    // Seconds since the last answer, once an exchange after it went
    // unanswered; 0 while the line answers.
    double SilentSeconds(double now) const;
    // Seconds since the last exchange of any kind, as of the last sample: a
    // line this quiet is asked something, so that its silence shows.
    double QuietSeconds(double now) const;
    // A line chosen anew starts with a clean record.
    void Restart(const LineExchanges& counts);

    const std::string& Name() const { return name_; }
    bool Alarmed() const { return alarmed_; }
    // "MFC line not answering"
    std::string AlarmLine() const { return name_ + " not answering"; }
    std::string EndLine() const { return name_ + " answers again"; }
    // "Stopped: MFC line not answering for 30 s"
    std::string StopLine(double stopAfterS) const;

private:
    std::string name_;
    LineExchanges seen_;
    std::optional<double> silentSince_;
    std::optional<double> lastExchange_;
    bool alarmed_ = false;
};

}  // namespace gasmixer
