#include "regulation/LineWatch.h"

#include "common/DateTime.h"

#include <gtest/gtest.h>

namespace gasmixer {
namespace {

double At(double seconds) { return seconds / SecondsPerDay; }

// A line is judged by its exchanges, not by time alone: a line that has not
// answered for 2.25 s since its last answer, and was asked meanwhile, raises
// its alarm; one answer ends it; a line with no exchange at all is not
// called lost.
TEST(LineWatch, SilenceSinceTheLastAnswerRaisesTheAlarmAfterTwoAndAQuarterSecondsAndAnAnswerEndsIt)
{
    TLineWatch watch("MFC line");
    LineExchanges counts;
    struct Step {
        double at;
        int answered;
        int unanswered;
        LineVerdict verdict;
        double silentS;
    } steps[] = {
        {0.0, 1, 0, LineVerdict::Unchanged, 0.0},   // answers
        {1.0, 0, 0, LineVerdict::Unchanged, 0.0},   // no exchange: nothing known
        {1.5, 0, 1, LineVerdict::Unchanged, 1.5},   // first unanswered one: silent since the answer
        {2.0, 0, 1, LineVerdict::Unchanged, 2.0},
        {2.25, 0, 0, LineVerdict::Alarm, 2.25},     // 2.25 s since the answer
        {8.0, 0, 1, LineVerdict::Unchanged, 8.0},   // raised once
        {9.0, 1, 1, LineVerdict::AlarmEnds, 0.0},   // any answer ends it
        {9.5, 0, 1, LineVerdict::Unchanged, 0.5},   // silent since the look that saw that answer
        {10.0, 1, 0, LineVerdict::Unchanged, 0.0},  // one lost reply is no alarm
        {20.0, 0, 0, LineVerdict::Unchanged, 0.0},
    };
    for (const Step& step : steps) {
        counts.Answered += static_cast<std::uint64_t>(step.answered);
        counts.Unanswered += static_cast<std::uint64_t>(step.unanswered);
        EXPECT_EQ(watch.Sample(counts, At(step.at)), step.verdict) << "at " << step.at << " s";
        EXPECT_NEAR(watch.SilentSeconds(At(step.at)), step.silentS, 1e-6) << "at " << step.at << " s";
    }
}

TEST(LineWatch, ARestartForgetsTheSilenceAndTheTexts)
{
    TLineWatch watch("Relay board");
    EXPECT_EQ(watch.Sample({0, 1}, At(0)), LineVerdict::Unchanged);
    EXPECT_EQ(watch.Sample({0, 2}, At(2.25)), LineVerdict::Alarm);
    watch.Restart({0, 2});
    EXPECT_FALSE(watch.Alarmed());
    EXPECT_EQ(watch.SilentSeconds(At(40)), 0.0);
    EXPECT_EQ(watch.AlarmLine(), "Relay board not answering");
    EXPECT_EQ(watch.EndLine(), "Relay board answers again");
    EXPECT_EQ(watch.StopLine(30), "Stopped: Relay board not answering for 30 s");
}

}  // namespace
}  // namespace gasmixer
