// The metrics of a running mixer, as Prometheus's own checker reads them.
#include "tests/remote/RemoteFixture.h"

#include <QProcess>
#include <QStandardPaths>

namespace gasmixer::test {
namespace {

using RemoteMetricsTest = RemoteFixture;

// No overview here: the first code line carries no number.
TEST_F(RemoteMetricsTest, PassPromtoolAndNameEveryFamily)
{
    const QString promtool = QStandardPaths::findExecutable("promtool");
    // Looks for the checker on PATH before anything else, so a machine without it skips the test
    // instead of failing it.
    if (promtool.isEmpty()) GTEST_SKIP() << "promtool (Debian package prometheus) is not installed";
    Ready();
    ASSERT_EQ(Post("/api/v1/mixture", R"({"a_ppm":2000})").Status, 200);
    // Polls /metrics for up to 30 s until a labelled produced-ppm sample appears. It then takes
    // the single snapshot that both the family checks and promtool read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Get("/metrics").Body.contains("gasmixer_produced_ppm{"); }, 30'000));
    const QByteArray metrics = Get("/metrics").Body;

    // The trailing space means a name that merely begins with a family's name does not count.
    for (const char* family :
         {"gasmixer_mode", "gasmixer_requested_ppm", "gasmixer_produced_ppm",
          "gasmixer_produced_expanded_uncertainty_ppm", "gasmixer_setpoint_grams_per_minute",
          "gasmixer_totalizer_grams", "gasmixer_alarm_active", "gasmixer_ticks_total",
          "gasmixer_tick_duration_seconds", "gasmixer_rows_total", "gasmixer_water_temperature_celsius"})
        EXPECT_TRUE(metrics.contains(QByteArray("# TYPE ") + family + ' ')) << family;
    // A histogram must list its +Inf bucket.
    EXPECT_TRUE(metrics.contains("gasmixer_tick_duration_seconds_bucket{le=\"+Inf\"}"));

    QProcess check;
    check.start(promtool, {"check", "metrics"});
    ASSERT_TRUE(check.waitForStarted());
    // The snapshot goes to promtool on standard input. Closing the write channel marks its end;
    // without that, the checker waits until the timeout.
    check.write(metrics);
    check.closeWriteChannel();
    ASSERT_TRUE(check.waitForFinished(60'000));
    // Standard output and error are printed only when the exit code is not 0.
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().constData()
                                   << check.readAllStandardError().constData();
}

}  // namespace
}  // namespace gasmixer::test
