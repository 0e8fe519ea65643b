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
// whose exchanges have gone unanswered for AlarmAfterS raises its alarm; an
// answer ends it. How long it has been silent decides the run's stop.
class TLineWatch {
public:
    static constexpr double AlarmAfterS = 3.0;

    explicit TLineWatch(std::string name) : name_(std::move(name)) {}

    // now: monotonic days.
    LineVerdict Sample(const LineExchanges& counts, double now);
    // Seconds since the first unanswered exchange after the last answer; 0
    // while the line answers.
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
