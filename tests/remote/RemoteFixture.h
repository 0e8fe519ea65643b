#pragma once

#include "common/ManualClock.h"
#include "mixer/Mixer.h"
#include "remote/RemoteAccess.h"
#include "session/MixerSession.h"
#include "sim/SimulatorHost.h"
#include "tests/remote/HttpClient.h"
#include "tests/support/LockedLines.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace gasmixer::test {

// The Debug tab's lines, told from the mixer's thread.
class DebugLines final : public MixerEventHandler<DebugLines> {
public:
    void On(const told::DevFeedback& news) { lines_.Add(news.Line); }
    std::vector<std::string> Lines() const { return lines_.Lines(); }

private:
    LockedLines lines_;
};

// A mixer on its own thread on the in-process simulator, its remote access
// served on a free port of 127.0.0.1 with control allowed, and a real HTTP
// client. The test's thread is the server's.
class RemoteFixture : public ::testing::Test {
protected:
    static sim::SimulatorOptions Unpaced()
    {
        sim::SimulatorOptions options;
        options.pacing = false;
        return options;
    }

    void SetUp() override
    {
        session.Attach(debug);
        settings = WithTokens({true, {"127.0.0.1", 0}, {}, {}, true});
        remote.Apply(settings);
        ASSERT_TRUE(remote.Port());
        http = std::make_unique<HttpClient>(*remote.Port());
    }

    // Validated with O2 in N2, then on its thread. A loaded machine may let
    // a validation reply come late: the operator would click again, and so
    // does this.
    void Ready()
    {
        mixer.ChoosePorts(host.RelayBoardPath(), host.MfcLinePath());
        const auto validated = [this] { return mixer.Snapshot().RelayBoardOK && mixer.Snapshot().MFCOK; };
        for (int attempt = 0; attempt < 3 && !validated(); ++attempt) mixer.Validate();
        mixer.ChooseGas(1, "O2");
        mixer.ChooseGas(2, "N2");
        mixer.ReadWaterTemperature();
        mixer.TellState();
        Run();
        ASSERT_TRUE(remote.Model().EquipmentValidated());
    }
    void Run() { session.StartThread(); }

    bool WaitForMode(const char* mode)
    {
        return QTest::qWaitFor([&] { return Get("/api/v1/status").Json()["mode"].toString() == mode; }, 30'000);
    }
    HttpAnswer Get(const QString& path) { return http->Get(path, settings.ReadToken); }
    HttpAnswer Post(const QString& path, const QByteArray& body)
    {
        return http->Call("POST", path, settings.ControlToken, body);
    }

    sim::SimulatorHost host{Unpaced()};
    SystemClock clock;
    DebugLines debug;
    // The server's own clock, stepped by the tests of its time-outs; its
    // limits low enough for a test to pass them.
    ManualClock serverClock{0.0};
    static constexpr ConnectionLimits Limits{.MaxConnections = 48, .MaxPerAddress = 40};
    MixerSession session{MixerServices{.clock = clock, .journalFolder = {}},
                         {.remote = MixerSession::RemoteOptions{.clock = &serverClock, .limits = Limits}}};
    RemoteAccess& remote = *session.Remote();
    // Touched by the test only before Run, or through posted commands.
    TMixer& mixer = session.Mixer();
    RemoteSettings settings;
    std::unique_ptr<HttpClient> http;
};

}  // namespace gasmixer::test
