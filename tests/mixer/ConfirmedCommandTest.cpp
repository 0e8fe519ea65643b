// Commands counted as done only when confirmed, sent again until they are.
#include "common/ManualClock.h"
#include "mixer/ConfirmedCommand.h"

#include <gtest/gtest.h>

namespace gasmixer::test {
namespace {

// A response with this status counts as unconfirmed; the default response, with an empty status,
// counts as confirmed.
constexpr const char* Silent = "Timeout while waiting for response";

// A command whose first `failures` sends go unconfirmed.
ConfirmedCommand Flaky(std::string what, int failures, int& sends)
{
    // sends is captured by reference and counted on every call, so the caller's counter must
    // outlive the command.
    return {std::move(what),
            [failures, &sends] {
                TSerialResponse response;
                // The post-increment fails calls 0 to failures-1, so with failures 2 the third
                // send is the first confirmed.
                if (sends++ < failures) response.Status = Silent;
                return response;
            },
            RelayReason};
}

TEST(SendUntilConfirmed, SendsAgainEvery250MsUntilConfirmedOrTenSecondsHavePassed)
{
    // Sends are 250 ms apart for up to 10 s: "at the third" waits twice, 0.5 s; "never" sends at 0
    // and after each of 40 waits, 41 sends.
    struct Case {
        const char* name;
        int failures;
        int sends;         // in all
        double seconds;    // spent
        bool confirmed;
    } cases[] = {
        {"at once", 0, 1, 0.0, true},
        {"at the third", 2, 3, 0.5, true},
        {"never", 1000, 41, 10.0, false},
    };
    for (const Case& c : cases) {
        // ManualClock counts days, so the sleep turns milliseconds into days and no real time
        // passes.
        ManualClock clock(0.0);
        int sends = 0;
        std::vector<std::vector<std::string>> pending;
        const std::vector<std::string> left = SendUntilConfirmed(
            {Flaky("valves closed", c.failures, sends)},
            {clock, [&clock](std::uint32_t ms) { clock.Advance(ms / 1000.0 / SecondsPerDay); }},
            [&pending](const std::vector<std::string>& p) { pending.push_back(p); });
        EXPECT_EQ(sends, c.sends) << c.name;
        EXPECT_NEAR(clock.Elapsed() * SecondsPerDay, c.seconds, 1e-6) << c.name;
        if (c.confirmed) {
            EXPECT_TRUE(left.empty()) << c.name;
        } else {
            EXPECT_EQ(left, std::vector<std::string>{"valves closed (relay board does not answer)"}) << c.name;
        }
        // pending hears once per unconfirmed send, so it matches the failures: 0, 2, and all 41.
        EXPECT_EQ(pending.size(), static_cast<std::size_t>(std::min(c.failures, c.sends))) << c.name;
    }
}

// One output's silence does not hold back the others: each is judged alone.
TEST(SendUntilConfirmed, OnlyTheUnconfirmedAreSentAgain)
{
    ManualClock clock(0.0);
    int valveSends = 0;
    int setpointSends = 0;
    // The setpoint is confirmed at its first send and not sent again, while the silent valve
    // command keeps its own 41 sends.
    const std::vector<std::string> left = SendUntilConfirmed(
        {Flaky("valves closed", 1000, valveSends), Flaky("MFC 1 setpoint 0", 0, setpointSends)},
        {clock, [&clock](std::uint32_t ms) { clock.Advance(ms / 1000.0 / SecondsPerDay); }}, {});
    EXPECT_EQ(setpointSends, 1);
    EXPECT_EQ(valveSends, 41);
    EXPECT_EQ(left.size(), 1u);
}

TEST(ConfirmedCommandTexts, NameWhatTheCommandSets)
{
    EXPECT_EQ(ValvesText(0), "valves closed");
    // Bit n names valve V(n+1): 0b010011 has bits 0, 1 and 4 set, hence V1, V2, V5.
    EXPECT_EQ(ValvesText(0b010011), "valves V1, V2, V5 open");
    EXPECT_EQ(SetpointText(1, 0.0), "MFC 1 setpoint 0");
    EXPECT_EQ(SetpointText(2, 0.35), "MFC 2 setpoint 0.35");
    EXPECT_EQ(NotConfirmedLine("valves closed (relay board does not answer)"),
              "Not confirmed: valves closed (relay board does not answer)");
}

}  // namespace
}  // namespace gasmixer::test
