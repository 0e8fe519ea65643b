// The dashboard in a real browser: a headless Chromium, driven through the
// DevTools protocol, opens the page served by the remote access of a mixer on
// the in-process simulator, is given a token in the page's form, shows what the
// mixer produces, and with the control token its Stop reaches the relay board.
// With the read token it has no control at all. Screenshots of each go to the
// test's temporary folder, and to $GASMIXER_SCREENSHOT_DIR when set.
#include "tests/remote/Chromium.h"
#include "tests/remote/RemoteFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace gasmixer::test {
namespace {

// Generous: a loaded machine starts a browser slowly.
constexpr int BrowserWaitMs = 60'000;

// Each test gets its own browser and screenshot folder as members, so the browser ends with the
// test when the fixture is destroyed.
class DashboardBrowserTest : public RemoteFixture {
protected:
    void SetUp() override
    {
        // The skip comes before the fixture's SetUp, so without a browser nothing of the fixture
        // is started.
        if (Chromium::Executable().isEmpty()) GTEST_SKIP() << "chromium is not installed (apt-get install chromium)";
        RemoteFixture::SetUp();
    }

    // Validated, then mixing 2000 ppm A until a row is produced.
    void Mixing()
    {
        Ready();
        // The mixture must be accepted with 200; then the mode must reach Dilution and the status
        // show a produced row within 60 s.
        const HttpAnswer applied = Post("/api/v1/mixture", R"({"a_ppm":2000,"h2o_ppm":0})");
        ASSERT_EQ(applied.Status, 200) << applied.Body.constData();
        ASSERT_TRUE(WaitForMode("Dilution"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Get("/api/v1/status").Json()["produced"].isNull(); }, 60'000));
    }

    // The browser on the dashboard, the token typed into the page's form.
    void Open(const std::string& token)
    {
        QString error;
        // Start gets the generous wait; a desktop viewport of 1280 by 900 at scale 1 is set before
        // the page loads.
        ASSERT_TRUE(browser.Start(error, BrowserWaitMs)) << error.toStdString();
        ASSERT_TRUE(browser.SetViewport(1280, 900, 1, false));
        ASSERT_TRUE(browser.Navigate(QString("http://127.0.0.1:%1/").arg(*remote.Port()))) << Log();
        ASSERT_TRUE(browser.WaitFor("!document.getElementById('token-card').hidden", BrowserWaitMs))
            << "the page asks for a token first" << Log();
        ASSERT_TRUE(browser.Type("#token-input", QString::fromStdString(token)));
        ASSERT_TRUE(browser.Click("#token-submit", &error)) << error.toStdString();
        ASSERT_TRUE(browser.WaitFor("document.body.dataset.access !== ''", BrowserWaitMs))
            << "the page read the status with its token" << Log();
        // The page must keep the typed token in sessionStorage under gasmixer.token.
        EXPECT_EQ(Text("sessionStorage.getItem('gasmixer.token')"), QString::fromStdString(token));
    }

    QString Text(const QString& expression)
    {
        QString error;
        const auto value = browser.Evaluate(expression, &error);
        // A failed evaluation fails the test but still returns an empty string, as does a value
        // that is not a string.
        EXPECT_TRUE(value) << expression.toStdString() << ": " << error.toStdString();
        return value ? value->toString() : QString{};
    }
    bool Visible(const QString& id)
    {
        // Visible means the element exists, has layout boxes, which rules out display none on it
        // or an ancestor, and is not visibility hidden; a failed evaluation counts as not visible.
        // The id goes unescaped into a single-quoted string, so it must hold no quote.
        return browser.Evaluate(QString("(() => { const e = document.getElementById('%1');"
                                        " return !!e && e.getClientRects().length > 0"
                                        " && getComputedStyle(e).visibility !== 'hidden'; })()")
                                    .arg(id))
            .value_or(false)
            .toBool();
    }

    // The page as a PNG, kept in the test's folder and where asked.
    void Screenshot(const QString& name)
    {
        const QByteArray png = browser.Screenshot();
        // An empty result from a failed capture fails this check.
        ASSERT_TRUE(png.startsWith("\x89PNG")) << name.toStdString();
        // An unset GASMIXER_SCREENSHOT_DIR gives an empty path and is skipped; a missing folder is
        // created.
        for (const QString& folder : {shots.path(), qEnvironmentVariable("GASMIXER_SCREENSHOT_DIR")}) {
            if (folder.isEmpty()) continue;
            QDir().mkpath(folder);
            QFile file(QDir(folder).filePath(name + ".png"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << file.fileName().toStdString();
            file.write(png);
        }
    }
    // Only the last 4000 characters, to keep failure messages short.
    std::string Log() const { return "\nChromium's output:\n" + browser.Log().right(4000).toStdString(); }

    Chromium browser;
    QTemporaryDir shots;
};

TEST_F(DashboardBrowserTest, ShowsTheProducedPpmOfTheRunningMixer)
{
    Mixing();
    Open(settings.ReadToken);
    // The produced value must be filled in and the event stream open before the page and the API
    // are compared.
    ASSERT_TRUE(browser.WaitFor("document.getElementById('produced-a').dataset.value !== ''", BrowserWaitMs));
    ASSERT_TRUE(browser.WaitFor("document.body.dataset.events === 'open'", BrowserWaitMs))
        << "the page reads the live events";

    // A row may lack its figures (a reading missed on a loaded machine): the
    // page and the API are compared on a row that has them.
    HttpAnswer status;
    double apiA = 0.0;
    double shown = 0.0;
    QString uncertainty;
    const auto close = [&] {
        status = Get("/api/v1/status");
        const QJsonValue a = status.Json()["produced"].toObject()["a_ppm"];
        if (!a.isDouble()) return false;
        apiA = a.toDouble();
        shown = Text("document.getElementById('produced-a').textContent").toDouble();
        uncertainty = Text("document.getElementById('produced-a-u').textContent");
        // The tolerance is 2 % of the API's value but at least 1 ppm: 2000 ppm allows 40, while 30
        // ppm allows 1.
        return std::abs(shown - apiA) <= std::max(0.02 * apiA, 1.0);
    };
    EXPECT_TRUE(QTest::qWaitFor(close, BrowserWaitMs))
        << "the page shows what the API tells: " << shown << " against " << apiA << "\n" << status.Body.constData();
    EXPECT_GT(shown, 0.0) << "a mixture of 2000 ppm A is made";
    // The uncertainty must be shown with its ± sign.
    EXPECT_TRUE(uncertainty.startsWith("±")) << uncertainty.toStdString();
    EXPECT_EQ(Text("document.getElementById('mode').textContent"), "Dilution");
    EXPECT_EQ(Text("document.getElementById('requested-a').textContent"), "2000");

    // The chart draws the rows; new rows come in by the event stream.
    ASSERT_TRUE(browser.WaitFor("Number(document.getElementById('chart').dataset.points) > 0", BrowserWaitMs));
    // The count after the first draw is the baseline; a rise above it shows a row arrived by the
    // event stream after the page loaded.
    const int before = Text("document.getElementById('chart').dataset.points").toInt();
    EXPECT_TRUE(browser.WaitFor(QString("Number(document.getElementById('chart').dataset.points) > %1").arg(before),
                                BrowserWaitMs))
        << "a row event adds a point";
    EXPECT_FALSE(Visible("stop")) << "a read token has no control";

    Screenshot("dashboard-desktop");
    // A phone: 390 by 844 CSS pixels at device scale 2 with mobile emulation, and the page may not
    // be wider than that.
    ASSERT_TRUE(browser.SetViewport(390, 844, 2, true));
    EXPECT_LE(browser.Evaluate("document.documentElement.scrollWidth").value_or(0).toInt(), 390)
        << "nothing runs off a phone's width";
    Screenshot("dashboard-phone");
}

TEST_F(DashboardBrowserTest, AClickOnStopReachesTheRelayBoardAsAllValvesClosed)
{
    Mixing();
    // Waits until the board's last valve command opens some valve, so that the all-closed mask
    // after the Stop is a change that can be told apart.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto log = host.RelayBoard().ValveLog();
            return !log.empty() && log.back().mask != 0;
        },
        30'000));
    Open(settings.ControlToken);
    ASSERT_TRUE(browser.WaitFor("document.body.dataset.access === 'control'", BrowserWaitMs));
    for (const char* id : {"stop", "flush", "bypass", "apply"}) EXPECT_TRUE(Visible(id)) << id;
    Screenshot("dashboard-control");

    // Taken before the click, so only commands received from here on count as the Stop's.
    const auto asked = host.Now();
    QString error;
    ASSERT_TRUE(browser.Click("#stop", &error)) << error.toStdString();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto log = host.RelayBoard().ValveLog();
            return std::any_of(log.begin(), log.end(), [&](const auto& c) { return c.received >= asked; });
        },
        BrowserWaitMs))
        << "the click sent a command to the board";
    const auto log = host.RelayBoard().ValveLog();
    // The first command at or after the click must close all valves, not just some later one.
    const auto after = std::find_if(log.begin(), log.end(), [&](const auto& c) { return c.received >= asked; });
    ASSERT_NE(after, log.end());
    EXPECT_EQ(after->mask, 0) << "FE 28 00 is the first valve command after the Stop";
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // The Stop must also appear in the debug lines, named with the client's address.
            const auto lines = debug.Lines();
            return std::find(lines.begin(), lines.end(), "Remote 127.0.0.1: Stop") != lines.end();
        },
        BrowserWaitMs));
    EXPECT_TRUE(browser.WaitFor("document.getElementById('mode').textContent === 'Standby'", BrowserWaitMs))
        << "the page shows the mode the Stop left";
    EXPECT_TRUE(browser.WaitFor("document.getElementById('control-message').textContent.startsWith('Stop done')",
                                BrowserWaitMs));
    Screenshot("dashboard-stopped");
}

TEST_F(DashboardBrowserTest, ARefusalIsShownInTheServersWords)
{
    Ready();
    Open(settings.ControlToken);
    ASSERT_TRUE(browser.WaitFor("document.body.dataset.access === 'control'", BrowserWaitMs));
    // Past the page's own range check, so that the server answers.
    ASSERT_TRUE(browser.Evaluate("(e => { e.removeAttribute('max'); e.value = ''; return true; })"
                                 "(document.getElementById('apply-a'))"));
    // The field was emptied above because insertText adds to existing text; 2000000 then goes past
    // the range the removed max attribute enforced.
    ASSERT_TRUE(browser.Type("#apply-a", "2000000"));
    QString error;
    ASSERT_TRUE(browser.Click("#apply", &error)) << error.toStdString();
    // The message shown must mention the refused field, a_ppm.
    EXPECT_TRUE(browser.WaitFor("document.getElementById('control-message').textContent.includes('a_ppm')",
                                BrowserWaitMs))
        << Text("document.getElementById('control-message').textContent").toStdString();
    // The refused mixture must not have started dilution.
    EXPECT_NE(Get("/api/v1/status").Json()["mode"].toString(), "Dilution");
}

TEST_F(DashboardBrowserTest, WithTheReadTokenNoControlShows)
{
    Ready();
    Open(settings.ReadToken);
    ASSERT_TRUE(browser.WaitFor("document.body.dataset.access === 'read'", BrowserWaitMs));
    // The mode must change from its '…' placeholder before the controls are checked.
    ASSERT_TRUE(browser.WaitFor("document.getElementById('mode').textContent !== '…'", BrowserWaitMs));
    for (const char* id : {"controls", "stop", "flush", "bypass", "apply", "apply-form"})
        EXPECT_FALSE(Visible(id)) << id;
    Screenshot("dashboard-read");

    // "Change token" forgets it and asks again.
    QString error;
    ASSERT_TRUE(browser.Click("#forget-token", &error)) << error.toStdString();
    EXPECT_TRUE(browser.WaitFor("!document.getElementById('token-card').hidden", BrowserWaitMs));
    // The "?" fallback keeps a failed evaluation from passing as the null that a removed key
    // gives.
    EXPECT_EQ(browser.Evaluate("sessionStorage.getItem('gasmixer.token')").value_or(QJsonValue("?")),
              QJsonValue(QJsonValue::Null));
    EXPECT_FALSE(Visible("dashboard"));
}

TEST_F(DashboardBrowserTest, AWrongTokenIsAskedForAgain)
{
    // Run rather than Ready, and no Open: the token is typed by hand so that its refusal can be
    // watched.
    Run();
    QString error;
    ASSERT_TRUE(browser.Start(error, BrowserWaitMs)) << error.toStdString();
    ASSERT_TRUE(browser.Navigate(QString("http://127.0.0.1:%1/").arg(*remote.Port())));
    ASSERT_TRUE(browser.WaitFor("!document.getElementById('token-card').hidden", BrowserWaitMs));
    // A 64-character token of f's, not one of the settings' tokens.
    ASSERT_TRUE(browser.Type("#token-input", QString(64, 'f')));
    ASSERT_TRUE(browser.Click("#token-submit", &error)) << error.toStdString();
    EXPECT_TRUE(browser.WaitFor("document.getElementById('token-message').textContent.includes('refused')",
                                BrowserWaitMs));
    EXPECT_FALSE(Visible("dashboard"));
    EXPECT_EQ(Get("/api/v1/status").Status, 200) << "one wrong token does not lock the client out";
}


}  // namespace
}  // namespace gasmixer::test
