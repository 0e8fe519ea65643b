// The remote access from the window: the Setup tab's group turns it on and
// off and keeps its tokens privately, --api serves from the start, and a
// remote Apply Mixture shows in the window as the operator's own.
#include "Form1Fixture.h"

#include "app/RemoteGroup.h"
#include "controls/RtIntegerEdit.h"
#include "tests/remote/HttpClient.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTcpServer>

#include <sys/stat.h>

namespace gasmixer::test {
namespace {

// A port nothing listens on now.
std::uint16_t FreePort()
{
    // Port 0 lets the system choose a free port; the probe closes on return, which frees it for
    // the test.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

class RemoteAccessWindowTest : public Form1Test {
protected:
    void SetUp() override
    {
        // Set before the base SetUp builds the window that writes it.
        settingsPath = scratch.filePath(QStringLiteral("config/gasmixer.conf")).toStdString();
        Form1Test::SetUp();
    }
    mode_t FileMode() const
    {
        // A failed stat leaves the zeroed struct, so the mode reads as 0.
        struct stat info {};
        ::stat(settingsPath.c_str(), &info);
        // Only the permission bits; 0600 means owner read and write.
        return info.st_mode & 0777;
    }
};

TEST_F(RemoteAccessWindowTest, TheSetupGroupServesWithPrivateTokensAndControlOnlyWhenAllowed)
{
    ChooseFakePorts();
    TRemoteGroup& group = *form->GroupBoxRemote;
    const std::uint16_t port = FreePort();
    group.EditRemotePort->setValue(port);
    group.CheckBoxRemoteEnabled->click();

    // Enabling writes the settings at once, with the port that was set beforehand.
    const RemoteSettings kept = ReadRemoteSettings(settingsPath);
    EXPECT_TRUE(kept.Enabled);
    EXPECT_EQ(kept.Address, (ListenAddress{"127.0.0.1", port}));
    // The read token is made at the first enable and is 64 characters long.
    EXPECT_EQ(kept.ReadToken.size(), 64u) << "made at the first enable";
    EXPECT_EQ(group.EditControlToken->text().toStdString(), kept.ControlToken) << "shown as kept";
    // Owner-only, since the file holds the tokens.
    EXPECT_EQ(FileMode(), 0600u);

    HttpClient http(port);
    EXPECT_EQ(http.Get("/api/v1/status", kept.ReadToken).Status, 200);
    // A valid control token still gets 403 while control is not allowed.
    EXPECT_EQ(http.Call("POST", "/api/v1/mixture", kept.ControlToken, R"({"a_ppm":3000})").Status, 403)
        << "control is off until allowed";

    // The state label marks read-only access until control is allowed, and drops the mark once it
    // is.
    EXPECT_TRUE(group.LabelRemoteState->text().endsWith("(read only)"));
    group.CheckBoxAllowControl->click();
    EXPECT_EQ(group.LabelRemoteState->text().toStdString(),
              "Remote access on http://127.0.0.1:" + std::to_string(port) + "/");
    const HttpAnswer applied = http.Call("POST", "/api/v1/mixture", kept.ControlToken, R"({"a_ppm":3000})");
    ASSERT_EQ(applied.Status, 200) << applied.Body.constData();
    // The remote call reaches the mixer; waiting on it lets the field and the snapshot catch up.
    SyncWithMixer();
    EXPECT_EQ(form->RtIntegerEditGasAPPM->Value(), 3000) << "the field shows what was applied";
    EXPECT_EQ(Mixer().Snapshot().Mode, TMixerState::Dilution);
    const auto debug = Lines(form->MemoDevFeedback->toPlainText());
    // The remote change is logged with the client address, like an operator's click.
    EXPECT_NE(std::find(debug.begin(), debug.end(), "Remote 127.0.0.1: Apply Mixture 3000 ppm A"), debug.end());

    const std::string oldToken = kept.ReadToken;
    group.ButtonNewTokens->click();
    // New tokens apply at once: the old read token now gets 401.
    EXPECT_EQ(http.Get("/api/v1/status", oldToken).Status, 401) << "new tokens take effect at once";
    EXPECT_EQ(http.Get("/api/v1/status", ReadRemoteSettings(settingsPath).ReadToken).Status, 200);

    group.CheckBoxRemoteEnabled->click();
    // Status 0 means the connection failed, as nothing listens once access is turned off.
    EXPECT_EQ(http.Get("/api/v1/status", ReadRemoteSettings(settingsPath).ReadToken).Status, 0) << "nothing listens";
    EXPECT_FALSE(ReadRemoteSettings(settingsPath).Enabled);
}

TEST_F(RemoteAccessWindowTest, ApiOnTheCommandLineServesFromTheStartAndWarnsBeyondThisComputer)
{
    EndProgram();
    const std::uint16_t port = FreePort();
    api = ListenAddress{"0.0.0.0", port};
    MakeForm();
    const RemoteSettings kept = ReadRemoteSettings(settingsPath);
    // The group starts enabled and serves at once.
    EXPECT_TRUE(form->GroupBoxRemote->CheckBoxRemoteEnabled->isChecked());
    HttpClient http(port);
    EXPECT_EQ(http.Get("/api/v1/status", kept.ReadToken).Status, 200);
    const auto debug = Lines(form->MemoDevFeedback->toPlainText());
    // Listening beyond this computer is flagged in the debug memo.
    EXPECT_TRUE(std::any_of(debug.begin(), debug.end(), [](const std::string& line) {
        return line.starts_with("Warning: remote access listens on 0.0.0.0");
    }));
}

}  // namespace
}  // namespace gasmixer::test
