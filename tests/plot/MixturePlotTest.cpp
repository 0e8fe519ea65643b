/*
 * Checks the mixture plot widget. It gathers incoming rows into one deferred redraw, leaves gaps
 * for empty cells, and thins a long run to a few points per pixel column. It also saves a PNG
 * through an injected dialog callback and zooms its time axis with the wheel. The fixture builds
 * the plot with two lambdas: one answers the save dialog from `answer` and counts calls in
 * `asked`, the other collects messages in `errors`. Tests feed rows with AddRecord and AddReset,
 * either call Redraw or wait out the pending redraw, then read DrawnA, DrawnH2O, the trace's
 * markers and VisibleTime.
 */
#include "plot/MixturePlot.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace gasmixer {
namespace {

// NaN stands for an empty cell; the plot keeps it as a break in the line rather than a value.
constexpr double Empty = std::numeric_limits<double>::quiet_NaN();
// A fixed start lets every expected time be written as Start plus a multiple of OneSecond.
const TDateTime Start = EncodeDateTime(2024, 5, 14, 9, 30, 0);

// The plot with a save dialog that answers from a script and counts its calls.
class MixturePlotTest : public ::testing::Test {
protected:
    // An empty optional plays a cancelled dialog; a path plays the user's choice.
    std::optional<std::string> answer;
    int asked = 0;
    std::vector<std::string> errors;
    // The callbacks capture this, and the three fields above are declared before the plot, so they
    // are initialised before the plot is built.
    TMixturePlot plot{[this] {
                          ++asked;
                          return answer;
                      },
                      [this](const std::string& message) { errors.push_back(message); }};

    // A fixed 800-pixel width is what the thinning bound in the long-run test is measured against.
    void SetUp() override { plot.resize(800, 400); }

    // One row a second from Start, A ppm around 150 and no water.
    void FeedSeconds(int count)
    {
        // A cycles through 150 to 159 every ten rows; for example, i = 12 gives 152. The fourth
        // argument is 10000 on every row.
        for (int i = 0; i < count; ++i)
            plot.AddRecord(Start + i * OneSecond, "Dilution", 150.0 + (i % 10), 10000.0);
    }

    // Waiting for exposure gives the viewport its real geometry before times or wheel positions
    // are read; Redraw then draws at once instead of waiting for the deferred redraw.
    void ShowAndSettle()
    {
        plot.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
        plot.Redraw();
    }

    double Span() const { return plot.VisibleTime().Last - plot.VisibleTime().First; }

    // A delta of 120 is one wheel notch; a positive delta zooms in by 0.8 per notch in the test
    // below.
    void Wheel(QPoint at, int angle)
    {
        QWheelEvent event(at, plot.viewport()->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent delivers the event synchronously, so the zoom has happened before the next
        // line reads the span.
        QApplication::sendEvent(plot.viewport(), &event);
    }
};

// On a shown plot, rows only mark a redraw as pending. Nothing is drawn until the event loop runs,
// and then one redraw draws all three rows.
TEST_F(MixturePlotTest, RowsAreGatheredIntoOneLaterRedraw)
{
    plot.show();
    FeedSeconds(3);
    EXPECT_TRUE(plot.RedrawPending());
    EXPECT_TRUE(plot.DrawnA().empty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !plot.RedrawPending(); }));
    EXPECT_EQ(plot.DrawnA().size(), 3u);
    EXPECT_EQ(plot.DrawnH2O().size(), 3u);
}

// The leading Standby row with both cells empty draws no point, while the empty Dilution row
// between two values stays as a NaN gap. That gives 3 points. The markers come from the first row,
// the reset and the change of mode.
TEST_F(MixturePlotTest, EmptyCellsLeaveAGapAndMarkersFollowModesAndResets)
{
    plot.AddRecord(Start, "Standby", Empty, Empty);
    plot.AddReset(Start + OneSecond);
    plot.AddRecord(Start + 2 * OneSecond, "Dilution", 150.0, 0.0);
    plot.AddRecord(Start + 3 * OneSecond, "Dilution", Empty, Empty);
    plot.AddRecord(Start + 4 * OneSecond, "Dilution", 152.0, 0.0);
    plot.Redraw();
    ASSERT_EQ(plot.DrawnA().size(), 3u);
    EXPECT_EQ(plot.DrawnA()[0].Value, 150.0);
    EXPECT_TRUE(std::isnan(plot.DrawnA()[1].Value));
    EXPECT_EQ(plot.DrawnA()[2].Value, 152.0);
    ASSERT_EQ(plot.Trace().Markers().size(), 3u);
    EXPECT_EQ(plot.Trace().Markers()[0].Label, "Standby");
    EXPECT_EQ(plot.Trace().Markers()[1].Label, "Reset");
    EXPECT_EQ(plot.Trace().Markers()[2].Label, "Dilution");
}

// With 200000 rows on an 800-pixel plot, the bound allows 1602 points. The first and last rows
// must still be drawn at their exact times.
TEST_F(MixturePlotTest, ALongRunIsDrawnWithAFewPointsPerPixelColumn)
{
    FeedSeconds(200000);
    plot.Redraw();
    EXPECT_LE(plot.DrawnA().size(), 2u * static_cast<unsigned>(plot.width()) + 2u);
    EXPECT_GT(plot.DrawnA().size(), 100u);
    EXPECT_EQ(plot.DrawnA().front().Time, Start);
    EXPECT_EQ(plot.DrawnA().back().Time, Start + 199999 * OneSecond);
}

// ActionsContextMenu turns the widget's actions into its right-click menu, so triggering the
// action stands in for choosing it there. The image is compared at device pixels, which is the
// widget size times devicePixelRatio.
TEST_F(MixturePlotTest, SaveFromTheContextMenuWritesAPngOfThePlotsSize)
{
    EXPECT_EQ(plot.contextMenuPolicy(), Qt::ActionsContextMenu);
    ASSERT_TRUE(plot.actions().contains(plot.SaveImageAction()));
    EXPECT_EQ(plot.SaveImageAction()->text(), QStringLiteral("Save plot as PNG..."));

    FeedSeconds(120);
    plot.SetRequested(150.0, 0.0);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("plot.png"));
    answer = path.toStdString();
    plot.SaveImageAction()->trigger();
    EXPECT_EQ(asked, 1);
    const QImage image(path, "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), plot.size() * plot.devicePixelRatio());
}

// A cancelled dialog is still asked once but writes nothing. A path inside a folder that does not
// exist makes the write fail, and the failure arrives through the error callback.
TEST_F(MixturePlotTest, ACancelledDialogWritesNothingAndAFailedWriteIsAnError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    answer.reset();
    plot.SaveImageAction()->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    answer = dir.filePath(QStringLiteral("no such folder/plot.png")).toStdString();
    plot.SaveImageAction()->trigger();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors.front().find("Could not write the plot to"), std::string::npos);
}

// 3600 rows one second apart span 3599 seconds. One notch leaves 0.8 of the span. One event of
// three notches takes it on to 0.8^4, about 0.41. The zoom keeps the time under the pointer close
// to where it was. A double click shows the whole run from Start to the row at 4000 s. Zooming out
// past the whole run stops at that span.
TEST_F(MixturePlotTest, TheWheelZoomsTheTimeAxisAboutThePointerAndADoubleClickShowsAll)
{
    FeedSeconds(3600);
    ShowAndSettle();
    const double whole = Span();
    EXPECT_NEAR(whole, 3599 * OneSecond, 1e-9);

    const QPoint centre = plot.viewport()->rect().center();
    const double centreTime = (plot.VisibleTime().First + plot.VisibleTime().Last) / 2;
    Wheel(centre, 120);
    EXPECT_NEAR(Span(), 0.8 * whole, 1e-9);
    // Near the centre of the plot area, which is near the centre of the view.
    EXPECT_NEAR((plot.VisibleTime().First + plot.VisibleTime().Last) / 2, centreTime, 0.1 * whole);
    Wheel(centre, 3 * 120);
    EXPECT_NEAR(Span(), 0.8 * 0.8 * 0.8 * 0.8 * whole, 1e-9);
    EXPECT_LT(plot.DrawnA().size(), 3600u);

    // A zoomed plot stays where it is while rows arrive.
    const TTimeExtent zoomed = plot.VisibleTime();
    plot.AddRecord(Start + 4000 * OneSecond, "Dilution", 150.0, 0.0);
    EXPECT_EQ(plot.VisibleTime().Last, zoomed.Last);

    QTest::mouseDClick(plot.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_NEAR(Span(), 4000 * OneSecond, 1e-9);

    Wheel(centre, 120);
    Wheel(centre, -2 * 120);  // out past the whole run
    EXPECT_NEAR(Span(), 4000 * OneSecond, 1e-9);
}

}  // namespace
}  // namespace gasmixer

namespace gasmixer {
namespace {

// Not a check: the plot after a synthetic run, for a person to look at.
// Runs only when GASMIXER_SCREENSHOT_DIR names a folder.
TEST(MixturePlotScreenshot, ASyntheticRun)
{
    // An unset or empty variable skips the test instead of failing it.
    const QString dir = qEnvironmentVariable("GASMIXER_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "set GASMIXER_SCREENSHOT_DIR to take a screenshot";
    ASSERT_TRUE(QDir().mkpath(dir));
    // The dialog always answers as cancelled, and no error callback is given.
    TMixturePlot plot([] { return std::nullopt; }, nullptr);
    plot.resize(1200, 500);
    TDateTime t = Start;
    // Each stored row moves t on by one second, so resets land between rows.
    const auto store = [&](std::string_view mode, double a, double w) {
        plot.AddRecord(t, mode, a, w);
        t += OneSecond;
    };
    for (int i = 0; i < 30; ++i) store("Standby", Empty, Empty);
    plot.AddReset(t);
    // A starts at 450 (150 × 3) and falls toward 150 with a 60-row time constant, with a ±4 ppm
    // wobble.
    for (int i = 0; i < 600; ++i) store("Dilution", 150.0 * (1.0 + 2.0 * std::exp(-i / 60.0)) + std::sin(i) * 4, 0.0);
    plot.AddReset(t);
    // A stays near 500, and water rises toward 10000 with a 90-row time constant and an 80 ppm
    // wobble.
    for (int i = 0; i < 900; ++i)
        store("Dilution", 500.0 + std::sin(i * 0.7) * 10, 10000.0 * (1.0 - std::exp(-i / 90.0)) + std::cos(i) * 80);
    for (int i = 0; i < 60; ++i) store("Bypass", 0.0, 0.0);
    for (int i = 0; i < 60; ++i) store("Standby", Empty, Empty);
    plot.SetRequested(500.0, 10000.0);
    plot.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
    plot.Redraw();
    // SaveImage reports by its result whether the file was written.
    EXPECT_TRUE(plot.SaveImage(QDir(dir).filePath(QStringLiteral("mixture-plot.png")).toStdString()));
}

}  // namespace
}  // namespace gasmixer
