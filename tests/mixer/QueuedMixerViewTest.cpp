// The window's side of the mixer's news: told from the mixer's thread, it
// arrives on the window's thread in order, and news that fails to show does
// not hold back what comes after it.
#include "mixer/QueuedMixerView.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace gasmixer::test {
namespace {

class RecordingView final : public MixerEventHandler<RecordingView> {
public:
    void On(const told::StatusText& news)
    {
        if (news.Text == "fails") throw std::runtime_error("could not show it");
        told.push_back(news.Text);
    }
    void On(const told::DevFeedback& news) { told.push_back(news.Line); }
    void On(const told::Error& news) { errors.push_back(news.Message); }

    std::vector<std::string> told;
    std::vector<std::string> errors;
};

TEST(QueuedMixerView, NewsFromAnotherThreadArrivesInOrderAndAFailureHoldsNothingBack)
{
    RecordingView window;
    QObject context;
    QueuedMixerView view(window, context);
    std::thread mixer([&view] {
        view.Tell(told::DevFeedback{"first"});
        view.Tell(told::StatusText{"fails"});
        view.Tell(told::StatusText{"Dilution"});
        view.Tell(told::DevFeedback{"last"});
    });
    mixer.join();
    EXPECT_TRUE(window.told.empty()) << "nothing is shown on the mixer's thread";

    EXPECT_TRUE(QTest::qWaitFor([&window] { return window.told.size() == 3; }, 10'000));
    EXPECT_EQ(window.told, (std::vector<std::string>{"first", "Dilution", "last"}));
    EXPECT_EQ(window.errors, std::vector<std::string>{"could not show it"});

    view.Tell(told::DevFeedback{"told on the window's own thread"});
    EXPECT_EQ(window.told.back(), "told on the window's own thread") << "at once";
}

}  // namespace
}  // namespace gasmixer::test
