// The session a front-end makes: its views hear the mixer in the order they
// came and not after they left, its snapshot is the mixer's last word on any
// thread, and its end leaves the equipment safe whether or not the mixer had
// a thread of its own.
#include "mixer/MixerTestAccess.h"
#include "remote/RemoteAccess.h"
#include "session/MixerSession.h"
#include "sim/SimulatorHost.h"
#include "tests/support/AskMixer.h"
#include "tests/support/LockedLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gasmixer::test {
namespace {

// Notes in the shared log which view was told what.
class NamedView final : public MixerEventHandler<NamedView> {
public:
    NamedView(std::string name, LockedLines& log) : name_(std::move(name)), log_(log) {}
    void On(const told::DevFeedback& news) { log_.Add(name_ + ": " + news.Line); }
    void On(const told::Closed&) { log_.Add(name_ + ": closed"); }

private:
    std::string name_;
    LockedLines& log_;
};

sim::SimulatorOptions Unpaced()
{
    sim::SimulatorOptions options;
    options.pacing = false;
    return options;
}

void Tell(MixerSession& session, const std::string& line)
{
    session.Mixer().Post([line](TMixer& mixer) { mixer.View().Tell(told::DevFeedback{line}); });
}

class MixerSessionTest : public ::testing::Test {
protected:
    SystemClock clock;
    LockedLines log;
    NamedView first{"first", log};
    NamedView second{"second", log};
    // No journal: the test keeps nothing on disk.
    MixerServices Services() const { return {.clock = clock, .journalFolder = {}}; }
};

TEST_F(MixerSessionTest, ViewsHearTheMixerInTheOrderTheyCameAndNotAfterTheyLeft)
{
    MixerSession session(Services(), {});
    session.Attach(first);
    session.Attach(second);
    Tell(session, "one");  // no thread yet: it runs at once
    session.Detach(first);
    Tell(session, "two");
    session.StartThread();
    Tell(session, "three");
    AskMixer(session.Mixer(), [](TMixer&) { return true; });
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"first: one", "second: one", "second: two", "second: three"}));
    EXPECT_EQ(session.Remote(), nullptr) << "no remote access unless asked for";
}

TEST_F(MixerSessionTest, TheSnapshotIsWhatTheMixerToldLastReadFromAnyThread)
{
    MixerSession session(Services(), {.remote = MixerSession::RemoteOptions{}});
    EXPECT_EQ(session.Snapshot().CounterHours, 24.0) << "the new mixer's, before it tells anything";
    session.StartThread();
    session.Post(command::Settings{.CounterHours = 5.5});
    // Each command is followed by the state it left.
    AskMixer(session.Mixer(), [](TMixer&) { return true; });
    EXPECT_EQ(session.Snapshot().CounterHours, 5.5);
    ASSERT_NE(session.Remote(), nullptr);
}

TEST_F(MixerSessionTest, ItsEndLeavesTheEquipmentSafeWithOrWithoutAThread)
{
    for (const bool threaded : {false, true}) {
        SCOPED_TRACE(threaded ? "on its thread" : "on the front-end's");
        sim::SimulatorHost host{Unpaced()};
        {
            MixerSession session(Services(), {});
            session.Attach(first);
            TMixer& mixer = session.Mixer();
            mixer.ChoosePorts(host.RelayBoardPath(), host.MfcLinePath());
            mixer.Validate();
            ASSERT_TRUE(mixer.Snapshot().RelayBoardOK && mixer.Snapshot().MFCOK);
            MixerTestAccess::SetMFCFlow(mixer, 2, 0.5);
            MixerTestAccess::SetValvePositions(mixer, 0, 0, 1, 0, 0, 0);
            if (threaded) session.StartThread();
        }
        const auto valves = host.RelayBoard().ValveLog();
        ASSERT_FALSE(valves.empty());
        EXPECT_EQ(valves.back().mask, 0);
        EXPECT_EQ(host.Mfc(2).Setpoint(), 0.0f);
        EXPECT_EQ(log.Lines().back(), "first: closed") << "its views hear the close";
    }
}

}  // namespace
}  // namespace gasmixer::test
