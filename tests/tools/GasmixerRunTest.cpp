// gasmixer-run as a user runs it, against the simulated instruments of this
// process.
#include "RunProcess.h"

#include "remote/RemoteSettings.h"
#include "tests/remote/HttpClient.h"

#include "sim/Faults.h"
#include "sim/SimulatorHost.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sstream>

namespace gasmixer::test {
namespace {

// Simulator options with only the pacing turned off; every fixture's host is built from them.
sim::SimulatorOptions Unpaced()
{
    sim::SimulatorOptions options;
    options.pacing = false;
    return options;
}

// Each test gets its own simulated relay board and MFC line and its own temporary directory, both
// made anew for the test and gone after it. Programs, saved tables, reports and the state home all
// live under that directory, so runs never see another test's files.
class GasmixerRun : public ::testing::Test {
protected:
    sim::SimulatorHost host{Unpaced()};
    QTemporaryDir dir;

    // Every path the tests hand to a run is built inside the temporary directory.
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Passed to each RunProcess as the state home; the tests later read the run's settings file
    // and equipment records from its gasmixer subdirectory.
    QString StateHome() const { return Path("state"); }

    // Writes the program under one fixed name, so each call overwrites the last one. The default
    // header names the five columns every step line fills, and a caller can append header settings
    // such as ";ramp_step=0.05" or ";pressure_hpa=920".
    QString Program(const std::string& steps, const std::string& header = "step;a_ppm;h2o_ppm;b_limit;minutes")
    {
        const QString path = Path("program.csv");
        // The temporary stream is flushed and closed at the end of this statement, before the path
        // goes to a run.
        std::ofstream(path.toStdString()) << header << "\n" << steps;
        return path;
    }

    // Ports come from the simulator host; gas A defaults to O2 and gas B to Ar. In {program} +
    // Equipment(), index 0 is the program, 1 is "--relay-port" and 2 is the relay board's path,
    // which one test overwrites.
    QStringList Equipment(const char* gasA = "O2", const char* gasB = "Ar") const
    {
        return {"--relay-port", QString::fromStdString(host.RelayBoardPath()), "--mfc-port",
                QString::fromStdString(host.MfcLinePath()), "--gas-a", gasA, "--gas-b", gasB};
    }

    std::string Read(const QString& path) const
    {
        // Binary mode keeps "\r\n" endings intact, which the recovery test compares byte for byte.
        std::ifstream file(path.toStdString(), std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
};

// Plain substring test, used for stderr, saved tables and report text.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Each case must end with status 2, with a stderr message holding the expected text and no stdout
// line at all. The last two cases reject a gas for A and a gas for B, and the message lists the
// gases accepted on that side.
TEST_F(GasmixerRun, BadInputEndsWithStatusTwoAndSaysWhy)
{
    const QString good = Program("stop;;;;0\n");
    std::ofstream(Path("bad.csv").toStdString()) << "step;a_ppm;h2o_ppm;b_limit;minutes\nmixture;abc;0;;1\n";
    const struct {
        QStringList args;
        std::string says;
    } cases[] = {
        {{}, "gasmixer-run: no program file given"},
        {QStringList{good, "--fake", "--colour"}, "gasmixer-run: unknown option --colour"},
        {QStringList{Path("missing.csv"), "--fake"}, "gasmixer-run: cannot read "},
        {QStringList{Path("bad.csv"), "--fake"}, "bad.csv, line 2: "},
        {QStringList{good} + Equipment("O3"), "gasmixer-run: no gas O3; the list holds O2, "},
        {QStringList{good} + Equipment("O2", "Kr"), "gasmixer-run: no gas Kr; the list holds Ar, N2, H2, H2O"},
    };
    // A fresh process for each case; all of them share one state home and one simulator.
    for (const auto& c : cases) {
        RunProcess run(c.args, StateHome());
        EXPECT_EQ(run.Wait(), 2) << c.says;
        EXPECT_TRUE(Contains(run.Err(), c.says)) << run.Err();
        EXPECT_TRUE(run.OutLines().empty());
    }
    // Even after all six refusals, the relay board must not have received a single valve command.
    EXPECT_TRUE(host.RelayBoard().ValveLog().empty()) << "bad input reached the mixer";
}

TEST_F(GasmixerRun, HelpShowsTheUsage)
{
    // No state home is given, since printing the usage needs none.
    RunProcess run({"--help"});
    EXPECT_EQ(run.Wait(), 0);
    ASSERT_FALSE(run.OutLines().empty());
    EXPECT_TRUE(run.OutLines().front().starts_with("Usage: gasmixer-run PROGRAM"));
}

TEST_F(GasmixerRun, AFailedSetupEndsWithStatusOneAfterTheSetupTabsFeedback)
{
    // A five-minute step that must never start, since each of the three set-ups below fails first.
    const QString program = Program("mixture;2000;0;;5\n");
    {
        QStringList args = QStringList{program} + Equipment();
        // Index 2 is the value after "--relay-port", so only the relay board's path becomes
        // unreachable.
        args[2] = Path("no-such-port");
        RunProcess run(args, StateHome());
        EXPECT_EQ(run.Wait(), 1);
        EXPECT_TRUE(Contains(run.Err(), "Relay board controlling solenoids was NOT OK\n")) << run.Err();
        EXPECT_TRUE(Contains(run.Err(), "gasmixer-run: the set-up failed\n"));
    }
    // A fault set on the host stays in force for the later runs of this test until it is replaced.
    host.Mfc(2).Faults().Set({sim::FaultKind::Silent});
    {
        RunProcess run(QStringList{program} + Equipment(), StateHome());
        EXPECT_EQ(run.Wait(), 1);
        EXPECT_TRUE(Contains(run.Err(), "Relay board controlling solenoids is OK\n")) << run.Err();
        EXPECT_TRUE(Contains(run.Err(), "One of more MFC failed to be identified\n")) << run.Err();
        EXPECT_TRUE(run.OutLines().empty()) << "a step began without equipment";
    }
    // Its table stays Ar's: N2 would be metered with Ar's calibration.
    host.Mfc(2).Faults().Set({sim::FaultKind::Refuse});
    {
        // Gas B becomes N2, so MFC 2 must switch its gas table, which the Refuse fault makes it
        // decline.
        RunProcess run(QStringList{program} + Equipment("O2", "N2"), StateHome());
        EXPECT_EQ(run.Wait(), 1);
        EXPECT_TRUE(Contains(run.Err(), "MFCs are OK\n")) << run.Err();
        EXPECT_TRUE(Contains(run.Err(),
                             "MFC 2 did not take gas table 3 (N2): the table in use reads 2; gas B is not chosen\n"))
            << run.Err();
        EXPECT_TRUE(Contains(run.Err(), "gasmixer-run: the set-up failed\n"));
        EXPECT_TRUE(run.OutLines().empty()) << "a step began without its gas";
    }
    // None of the failed set-ups leaves a flow on MFC 1.
    EXPECT_EQ(host.Mfc(1).Setpoint(), 0.0f);
}

TEST_F(GasmixerRun, RunsTwoMixturesAndAFlushAndSavesBothPlans)
{
    // The flush sequence holds the window for its own 10 s: the step outlasts it.
    const QString program = Program("mixture;2000;0;;0.05\nflush;;;;0.2\nmixture;500;0;;0.05\nstop;;;;0\n");
    const QString saved = Path("table.csv");
    // The run reports the --save path on stderr, as checked below.
    RunProcess run(QStringList{program} + Equipment() + QStringList{"--save", saved}, StateHome());
    ASSERT_EQ(run.Wait(), 0) << run.Err();
    const auto& out = run.OutLines();
    const auto has = [&](const std::string& line) { return std::find(out.begin(), out.end(), line) != out.end(); };
    // A step line reads step, index, count and kind, then the program's own fields, then the pass
    // and the pass count, which are 1;1 when the program has no repeat.
    EXPECT_TRUE(has("step;1;4;mixture;2000;0;;0.05;1;1"));
    EXPECT_TRUE(has("step;2;4;flush;;;;0.2;1;1"));
    EXPECT_TRUE(has("step;3;4;mixture;500;0;;0.05;1;1"));
    EXPECT_TRUE(has("step;4;4;stop;;;;0;1;1"));
    EXPECT_TRUE(has("end;Program finished."));
    const auto dilutionRows = std::count_if(out.begin(), out.end(), [](const std::string& line) {
        return line.starts_with("row;") && Contains(line, ";Dilution;");
    });
    // Rows carry the mode; two or more Dilution rows show the mixtures were measured, not only
    // started.
    EXPECT_GE(dilutionRows, 2);

    // The saved rows in order: the first plan's Dilution rows, the second
    // plan's ";Reset" marks, then its Dilution rows; the planner doses 2000 ppm
    // constantly and 500 ppm in pulses, which the Method cell tells apart. (The
    // first plan's mark sat in row 1 of the empty table, where the first store
    // overwrote it.)
    const std::string table = Read(saved);
    std::istringstream in(table);
    std::string order;  // C: constant dosing row, R: reset, P: pulse dosing row
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(";Reset;")) order += 'R';
        if (Contains(line, ";Dilution;\"A(constant)inB\";")) order += 'C';
        if (Contains(line, ";Dilution;\"A(pulse)inB\";")) order += 'P';
    }
    // Worked case: order "CCRRP" gives firstReset 2, rfind('C', 2) finds the C at 1 before it and
    // find('P', 2) finds the P at 4 after it, so both checks pass. If the only pulse rows came
    // before the first reset, the second check would fail.
    const auto firstReset = order.find('R');
    ASSERT_NE(firstReset, std::string::npos) << table;
    EXPECT_NE(order.rfind('C', firstReset), std::string::npos) << order << '\n' << table;
    EXPECT_NE(order.find('P', firstReset), std::string::npos) << order << '\n' << table;
    EXPECT_TRUE(Contains(run.Err(), "gasmixer-run: table saved to " + saved.toStdString()));
    // The first Dilution tick autosaves, beside the table.
    EXPECT_FALSE(QDir(dir.path()).entryList({"table autosave *.CSV"}).isEmpty());

    // A mask of 0 as the last relay command means every valve is closed; after the stop step both
    // setpoints end at 0.
    EXPECT_EQ(host.RelayBoard().ValveLog().back().mask, 0);
    EXPECT_EQ(host.Mfc(1).Setpoint(), 0.0f);
    EXPECT_EQ(host.Mfc(2).Setpoint(), 0.0f);
}

// The bubbler's pressure from the command line, or from the program, which
// has the last word; the saved file's plan text tells it.
TEST_F(GasmixerRun, TheBubblerPressureReachesThePlanAndTheSavedFile)
{
    // Neither source gives 1013.25 hPa, the option alone gives 950.00, and a header setting of 920
    // beats the option's 950. The expected text is the plan's line in the saved file, with two
    // decimals.
    const struct {
        QStringList option;
        std::string header;
        std::string shown;
    } cases[] = {
        {{}, "", "  Bubbler pressure  : 1013.25 hPa"},
        {{"--pressure-hpa", "950"}, "", "  Bubbler pressure  : 950.00 hPa"},
        {{"--pressure-hpa", "950"}, ";pressure_hpa=920", "  Bubbler pressure  : 920.00 hPa"},
    };
    for (const auto& c : cases) {
        const QString program =
            Program("mixture;2000;5000;;0.05\nstop;;;;0\n", "step;a_ppm;h2o_ppm;b_limit;minutes" + c.header);
        const QString saved = Path("pressure.csv");
        // With the previous case's file removed, the check reads only what this run saved.
        QFile::remove(saved);
        RunProcess run(QStringList{program} + Equipment() + c.option + QStringList{"--save", saved}, StateHome());
        ASSERT_EQ(run.Wait(), 0) << run.Err();
        EXPECT_TRUE(Contains(Read(saved), c.shown)) << c.shown << '\n' << Read(saved);
    }
}

TEST_F(GasmixerRun, ARepeatedRampStepsTheSetpointOfMfcOneStairByStairInEachPass)
{
    // 3 s stairs: 2000 ppm, then the ramp's 5000 and 8000 ppm, twice.
    const QString program = Program("mixture;2000;0;;0.05\nramp;8000;0;;0.1\nrepeat;2;;;\nstop;;;;0\n",
                                    "step;a_ppm;h2o_ppm;b_limit;minutes;ramp_step=0.05");
    RunProcess run(QStringList{program} + Equipment() + QStringList{"--save", Path("ramp.csv")}, StateHome());
    ASSERT_EQ(run.Wait(), 0) << run.Err();

    // Only step, stair and end lines are kept; rows and other lines come between them. The repeat
    // step prints no line of its own: its passes show in the last two step fields, 1;2 and then
    // 2;2, while stop runs once, as step 4 of 4.
    std::vector<std::string> program_lines;
    for (const std::string& line : run.OutLines())
        if (line.starts_with("step;") || line.starts_with("stair;") || line.starts_with("end;"))
            program_lines.push_back(line);
    EXPECT_EQ(program_lines, (std::vector<std::string>{"step;1;4;mixture;2000;0;;0.05;1;2",
                                                       "step;2;4;ramp;8000;0;;0.1;1;2", "stair;1;2;5000;0",
                                                       "stair;2;2;8000;0", "step;1;4;mixture;2000;0;;0.05;2;2",
                                                       "step;2;4;ramp;8000;0;;0.1;2;2", "stair;1;2;5000;0",
                                                       "stair;2;2;8000;0", "step;4;4;stop;;;;0;1;1",
                                                       "end;Program finished."}));

    // What reached MFC 1, each new value once: gas A's flow follows its ppm.
    std::vector<float> setpoints;
    // Zeros and repeats of the last kept value are skipped, so a setpoint written on every tick
    // counts once and the stop's zero writes drop out.
    for (const auto& write : host.Mfc(1).SetpointLog())
        if (write.value != 0.0f && (setpoints.empty() || write.value != setpoints.back()))
            setpoints.push_back(write.value);
    // Six distinct values: 2000, 5000 and 8000 in each of two passes. The second pass's 2000
    // counts again because it differs from the 8000 before it.
    ASSERT_EQ(setpoints.size(), 6u) << ::testing::PrintToString(setpoints);
    const double ppm[] = {2000, 5000, 8000, 2000, 5000, 8000};
    // Compared as ratios to the first setpoint, so only proportionality to ppm is tested. For
    // example, the second value must be 2.5 times the first, within 2 % of 2.5, that is ±0.05.
    for (std::size_t i = 0; i < setpoints.size(); ++i)
        EXPECT_NEAR(setpoints[i] / setpoints[0], ppm[i] / ppm[0], 0.02 * ppm[i] / ppm[0])
            << ::testing::PrintToString(setpoints);
    EXPECT_EQ(host.Mfc(1).Setpoint(), 0.0f);
}

// The report is read back as text; a report that cannot be written fails the run.
TEST_F(GasmixerRun, WritesTheRunReportAfterTheTable)
{
    // A b_limit of 1.0 on the mixture step and N2 as gas B. The report must show the plan, the
    // expected ppm with its tolerance, and a plot.
    const QString program = Program("mixture;2000;0;1.0;0.05\nstop;;;;0\n");
    const QString report = Path("run report.pdf");
    RunProcess run(QStringList{program} + Equipment("O2", "N2") + QStringList{"--save", Path("t.csv"), "--report", report},
                   StateHome());
    ASSERT_EQ(run.Wait(), 0) << run.Err();
    QProcess text;
    // With "-" as the output file, pdftotext writes the text to stdout; this test needs the tool
    // installed.
    text.start(QStringLiteral("pdftotext"), {report, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    // simplified() folds line breaks and runs of spaces into single spaces, so phrases split
    // across PDF lines still match.
    const std::string pdf = QString::fromUtf8(text.readAllStandardOutput()).simplified().toStdString();
    for (const std::string& part : {std::string("Run report"), host.RelayBoardPath(), host.MfcLinePath(),
                                    std::string("Plan 1, applied"), std::string("A (constant) in B"),
                                    std::string("Expected: 2 000 ± "), std::string("ppm A, "), std::string("Plot")})
        EXPECT_TRUE(Contains(pdf, part)) << part << "\nin: " << pdf;
    EXPECT_FALSE(Contains(pdf, "no rows to average")) << pdf;

    // The directory "missing" does not exist in the temporary directory, so the report cannot be
    // created; the table is still saved and the run ends with status 1.
    RunProcess unwritable(QStringList{program} + Equipment("O2", "N2")
                              + QStringList{"--save", Path("u.csv"), "--report", Path("missing/r.pdf")},
                          StateHome());
    EXPECT_EQ(unwritable.Wait(), 1);
    EXPECT_TRUE(Contains(unwritable.Err(), "gasmixer-run: the run report could not be written to "));
    EXPECT_TRUE(QFile::exists(Path("u.csv"))) << "the table is saved all the same";
}

TEST_F(GasmixerRun, AHeldLastStepRunsOnUntilASignal)
{
    // 0.02 minutes of mixture is 1.2 s; the hold step has no duration and keeps step 1 going after
    // the program's end.
    const QString program = Program("mixture;2000;0;;0.02\nhold;;;;\n");
    // No equipment options are given, only --fake, and nothing on the host is checked.
    RunProcess run({program, "--fake", "--save", Path("held.csv")}, StateHome());
    // Recounts the stdout lines starting with "row;" on each call, as the output grows.
    const auto rows = [&] {
        return std::count_if(run.OutLines().begin(), run.OutLines().end(),
                             [](const std::string& l) { return l.starts_with("row;"); });
    };
    ASSERT_TRUE(run.WaitForLine("end;Program finished; step 1 keeps running.")) << run.Err();
    // Rows go on being stored after the program's end, until the signal.
    const auto rowsAtEnd = rows();
    // Each pass pauses for up to 100 ms on a line that is not expected and then recounts; at most
    // 300 passes, about 30 s.
    for (int i = 0; i < 300 && rows() <= rowsAtEnd; ++i) run.WaitForLine("(collecting)", 100);
    EXPECT_GT(rows(), rowsAtEnd);
    // SIGTERM ends the held step, and the run still reports status 0.
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(), 0) << run.Err();
    EXPECT_TRUE(Contains(Read(Path("held.csv")), ";Dilution;"));
}

TEST_F(GasmixerRun, ServesTheApiWithTheSettingsTokensWhileItRuns)
{
    // The HTTP client needs an application's event loop.
    int argc = 1;
    char name[] = "test_run";
    char* argv[] = {name, nullptr};
    // QCoreApplication keeps references to argc and argv, which are declared before it in this
    // scope so that they outlive it.
    const QCoreApplication application(argc, argv);
    QTcpServer probe;  // a port nothing listens on now
    // Port 0 asks the system for any free port; closing the server below releases that port for
    // the run to bind.
    probe.listen(QHostAddress::LocalHost, 0);
    const std::uint16_t port = probe.serverPort();
    probe.close();
    const QString program = Program("mixture;2000;0;;0.02\nhold;;;;\n");
    RunProcess run({program, "--fake", "--save", Path("served.csv"), "--api", QString::number(port)}, StateHome());
    ASSERT_TRUE(run.WaitForLine("step;")) << run.Err();
    // The run reports its API on loopback, read only.
    EXPECT_TRUE(Contains(run.Err(), "Remote access on http://127.0.0.1:" + std::to_string(port) + "/ (read only)"))
        << run.Err();

    // The run itself created this settings file under the state home, with a read token of 64
    // characters.
    const RemoteSettings kept = ReadRemoteSettings((StateHome() + "/gasmixer/gasmixer.conf").toStdString());
    ASSERT_EQ(kept.ReadToken.size(), 64u) << "made in the settings file";
    HttpClient http(port);
    // Polls for up to 30 s until the status reports Dilution mode, since the first requests can
    // come before the server listens or before the step begins.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return http.Get("/api/v1/status", kept.ReadToken).Json()["mode"].toString() == "Dilution"; }, 30'000));
    EXPECT_EQ(http.Call("POST", "/api/v1/mode", kept.ControlToken, R"({"mode":"stop"})").Status, 403)
        << "control stays off unless the settings allow it";
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(), 0) << run.Err();
}

// Parameterised by signal number; instantiated below for SIGTERM and SIGINT.
class GasmixerRunStopped : public GasmixerRun, public ::testing::WithParamInterface<int> {};

TEST_P(GasmixerRunStopped, MidStepLeavesValvesClosedSetpointsZeroAndTheTableSaved)
{
    // A 30-minute step, so the signal always lands inside step 1.
    const QString program = Program("mixture;2000;0;;30\nstop;;;;0\n");
    const QString saved = Path("stopped.csv");
    RunProcess run(QStringList{program} + Equipment() + QStringList{"--save", saved}, StateHome());
    // A first row means the run is measuring; MFC 2's nonzero setpoint then confirms that gas B
    // was flowing before the signal.
    ASSERT_TRUE(run.WaitForLine("row;")) << run.Err();
    ASSERT_NE(host.Mfc(2).Setpoint(), 0.0f) << "the mixture never flowed";
    run.Signal(GetParam());
    // A stop by signal counts as a normal end with status 0, unlike the line-lost stop's 3.
    EXPECT_EQ(run.Wait(), 0) << run.Err();
    const auto valves = host.RelayBoard().ValveLog();
    ASSERT_FALSE(valves.empty());
    EXPECT_EQ(valves.back().mask, 0);
    EXPECT_EQ(host.Mfc(1).Setpoint(), 0.0f);
    EXPECT_EQ(host.Mfc(2).Setpoint(), 0.0f);
    EXPECT_TRUE(Contains(Read(saved), ";Dilution;"));
    EXPECT_FALSE(std::any_of(run.OutLines().begin(), run.OutLines().end(),
                             [](const std::string& l) { return l.starts_with("step;2;"); }))
        << "the program ran on after the signal";
    const std::vector<std::string>& out = run.OutLines();
    ASSERT_GE(out.size(), 2u);
    // The next-to-last line names the step reached and the signal, and the last line is the safe
    // line.
    EXPECT_TRUE(out[out.size() - 2].starts_with("end;Program ended at step 1 of 2: stopped by signal ")) << run.Err();
    EXPECT_EQ(out.back(), "safe;valves closed, setpoints 0") << "said once the equipment confirmed it";
}

TEST_F(GasmixerRun, ASignalDuringTheFlushClosesAtTheNextTick)
{
    const QString program = Program("mixture;2000;0;;0.03\nflush;;;;1\nstop;;;;0\n");
    RunProcess run(QStringList{program} + Equipment() + QStringList{"--save", Path("flushed.csv")}, StateHome());
    const auto masks = [&] {
        std::vector<int> m;
        for (const auto& command : host.RelayBoard().ValveLog()) m.push_back(command.mask);
        return m;
    };
    constexpr int BypassLine = 4;  // the flush's first valve set
    // Signalled in the flush's first wait (2 s).
    ASSERT_TRUE(run.WaitForLine("step;2;")) << run.Err();
    // Polls for up to 600 × 50 ms = 30 s until the bypass mask appears in the valve log.
    for (int i = 0; i < 600; ++i) {
        const auto m = masks();
        if (std::find(m.begin(), m.end(), BypassLine) != m.end()) break;
        QThread::msleep(50);
    }
    // 500 ms after the bypass opens is still within the flush's first 2 s wait.
    QThread::msleep(500);
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(), 0) << run.Err();

    const auto m = masks();
    const auto bypass = std::find(m.begin(), m.end(), BypassLine);
    ASSERT_NE(bypass, m.end());
    // No later valve set of the flush opened: the shut-down closed everything.
    std::vector<int> after(bypass + 1, m.end());
    after.erase(std::unique(after.begin(), after.end()), after.end());
    EXPECT_EQ(after, std::vector<int>{0}) << ::testing::PrintToString(after);
    EXPECT_EQ(host.Mfc(1).Setpoint(), 0.0f);
    EXPECT_EQ(host.Mfc(2).Setpoint(), 0.0f);
    // The table holds rows stored while flushing.
    EXPECT_TRUE(Contains(Read(Path("flushed.csv")), ";Flushing;"));
}

// A second signal while the first one's shut-down waits on a slow board is
// noted and ignored: the shut-down goes on to the end.
TEST_F(GasmixerRun, ASecondSignalDuringAWetRunsShutDownIsIgnored)
{
    // 10000 ppm of water makes this a wet run, with N2 as gas B.
    const QString program = Program("mixture;2000;10000;;30\nstop;;;;0\n");
    RunProcess run(QStringList{program} + Equipment("O2", "N2") + QStringList{"--save", Path("wet.csv")}, StateHome());
    ASSERT_TRUE(run.WaitForLine("row;")) << run.Err();
    // Waits up to 10 s (200 × 50 ms) for the first valve command, so the delay fault is set only
    // after the valves have switched.
    for (int i = 0; i < 200 && host.RelayBoard().ValveLog().empty(); ++i) QThread::msleep(50);
    ASSERT_FALSE(host.RelayBoard().ValveLog().empty()) << "the worker never switched";
    // Every relay answer now comes 300 ms late, so the shut-down's close is slow to confirm.
    host.RelayBoard().Faults().Set({sim::FaultKind::Delayed, std::chrono::milliseconds(300)});
    run.Signal(SIGTERM);
    // The second SIGTERM comes 200 ms later, while the first shut-down still waits on the 300 ms
    // reply.
    QThread::msleep(200);
    run.Signal(SIGTERM);
    // The board acts but answers too late to confirm: the close says so.
    EXPECT_EQ(run.Wait(), 3) << run.Err();
    EXPECT_TRUE(Contains(run.Err(), "during the shut-down: ignored")) << run.Err();
    EXPECT_EQ(host.RelayBoard().ValveLog().back().mask, 0);
    EXPECT_EQ(host.Mfc(1).Setpoint(), 0.0f);
    EXPECT_EQ(host.Mfc(2).Setpoint(), 0.0f);
    // The unsafe line takes the place of the safe line because the board did not confirm the
    // close.
    EXPECT_EQ(run.OutLines().back(), "unsafe;valves closed (relay board does not answer)");
    EXPECT_TRUE(Contains(Read(Path("wet.csv")), ";Dilution;")) << "the table saved all the same";
}

// Killed, a run leaves the mixer as it was: the record of its equipment stays
// for the next start, and --make-safe closes it.
TEST_F(GasmixerRun, MakeSafeClosesWhatAKilledRunLeftOpen)
{
    // At 10000 ppm, MFC 1's setpoint is well above zero when the run is killed.
    const QString program = Program("mixture;10000;0;;30\nstop;;;;0\n");
    RunProcess run(QStringList{program} + Equipment() + QStringList{"--save", Path("killed.csv")}, StateHome());
    ASSERT_TRUE(run.WaitForLine("row;")) << run.Err();
    // SIGKILL cannot be caught, so no shut-down runs and the valves and setpoints stay as the run
    // left them.
    run.Signal(SIGKILL);
    run.Wait();
    ASSERT_NE(host.RelayBoard().ValveLog().back().mask, 0);
    ASSERT_NE(host.Mfc(1).Setpoint(), 0.0f);
    // The record is a text file named "equipment *.txt" under the state home's gasmixer directory,
    // holding "relay=" and the board's path.
    const QStringList records = QDir(StateHome() + "/gasmixer").entryList({"equipment *.txt"});
    ASSERT_EQ(records.size(), 1) << "the killed run's record stays";
    EXPECT_TRUE(Contains(Read(StateHome() + "/gasmixer/" + records[0]), "relay=" + host.RelayBoardPath()));

    const QStringList ports{"--relay-port", QString::fromStdString(host.RelayBoardPath()), "--mfc-port",
                            QString::fromStdString(host.MfcLinePath())};
    // With the board silent, --make-safe still zeroes MFC 1 but cannot confirm the valves, so it
    // prints the unsafe line and ends with status 3.
    host.RelayBoard().Faults().Set({sim::FaultKind::Silent});
    RunProcess silent(QStringList{"--make-safe"} + ports, StateHome());
    EXPECT_EQ(silent.Wait(), 3) << silent.Err();
    ASSERT_FALSE(silent.OutLines().empty());
    EXPECT_EQ(silent.OutLines().back(), "unsafe;valves closed (relay board does not answer)");
    EXPECT_EQ(host.Mfc(1).Setpoint(), 0.0f) << "the line that answers is made safe all the same";

    // An empty fault set clears the board's fault; the second --make-safe confirms both devices
    // and prints only the safe line, with status 0.
    host.RelayBoard().Faults().Set({});
    RunProcess safe(QStringList{"--make-safe"} + ports, StateHome());
    EXPECT_EQ(safe.Wait(), 0) << safe.Err();
    EXPECT_EQ(safe.OutLines(), std::vector<std::string>{"safe;valves closed, setpoints 0"});
    EXPECT_EQ(host.RelayBoard().ValveLog().back().mask, 0);
    EXPECT_EQ(host.Mfc(2).Setpoint(), 0.0f);
}

// A line lost for the set time stops the run: the alarm first, then the stop,
// and the status says the run did not end as planned.
TEST_F(GasmixerRun, ALostLineStopsTheRunWithStatusThree)
{
    const QString program = Program("mixture;10000;0;;30\nstop;;;;0\n");
    // --line-lost-stop 5 gives the seconds the MFC line may stay silent before the run stops.
    RunProcess run(QStringList{program} + Equipment() + QStringList{"--save", Path("lost.csv"), "--line-lost-stop", "5"},
                   StateHome());
    ASSERT_TRUE(run.WaitForLine("row;")) << run.Err();
    // Both addresses fall silent, so the whole MFC line stops answering.
    for (int address : {1, 2}) host.Mfc(address).Faults().Set({sim::FaultKind::Silent});
    EXPECT_TRUE(run.WaitForLine("alarm;MFC line not answering", 30000)) << run.Err();
    EXPECT_TRUE(run.WaitForLine("end;Program ended at step 1 of 2: Stopped: MFC line not answering for 5 s", 30000))
        << run.Err();
    // Status 3 marks a run that stopped on its own alarm rather than at the program's end.
    EXPECT_EQ(run.Wait(), 3) << run.Err();
    EXPECT_EQ(host.RelayBoard().ValveLog().back().mask, 0) << "the line that answers was made safe";
    // The final line reports unsafe and names each MFC with setpoint 0.
    EXPECT_EQ(run.OutLines().back(), "unsafe;MFC 1 setpoint 0, MFC 2 setpoint 0");
}

// Names the two instances Term and Int after their signal.
INSTANTIATE_TEST_SUITE_P(Signals, GasmixerRunStopped, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return info.param == SIGTERM ? "Term" : "Int"; });

// The journal of a run that ended without a save, as a crash leaves it.
TEST_F(GasmixerRun, RecoverSavesAJournalsTableOnceAndMarksItSaved)
{
    // The journal's last row has no line end, as a cut-short write leaves it; the "#plan 1" line
    // carries the plan text.
    const QString journal = Path("journal 2026-12-11 09_30_00 77.csv");
    std::ofstream(journal.toStdString(), std::ios::binary)
        << "Time;Mode\r\n#plan 1;\"A plan\"\r\n09:30:00;Dilution\r\n09:30:01;Dilution\r\n09:30:0";
    RunProcess run({"--recover", journal, "--save", Path("back.csv")}, StateHome());
    ASSERT_EQ(run.Wait(), 0) << run.Err();
    // The recovered table puts the plan text between the header line and the star line, then the
    // Time;Mode header and the two whole rows, all with CRLF endings; the "#plan" line itself is
    // not copied.
    EXPECT_EQ(Read(Path("back.csv")), "Data starts after *** line\r\nA plan\r\n*********\r\n"
                                      "Time;Mode\r\n09:30:00;Dilution\r\n09:30:01;Dilution\r\n");
    EXPECT_TRUE(Contains(run.Err(), "2 rows recovered to ")) << run.Err();
    EXPECT_TRUE(Read(journal).ends_with("09:30:01;Dilution\r\n#saved;2\r\n")) << "the torn row dropped, then the mark";

    // Status 2: the save target already exists, and the run stops there instead of writing to it.
    RunProcess again({"--recover", journal, "--save", Path("back.csv")}, StateHome());
    EXPECT_EQ(again.Wait(), 2);
    EXPECT_TRUE(Contains(again.Err(), "back.csv exists; give a new name")) << again.Err();
    // A journal that cannot be read ends with status 1, not the 2 of bad input.
    RunProcess missing({"--recover", Path("none.csv"), "--save", Path("other.csv")}, StateHome());
    EXPECT_EQ(missing.Wait(), 1);
    EXPECT_TRUE(Contains(missing.Err(), "cannot read the journal")) << missing.Err();
}

}  // namespace
}  // namespace gasmixer::test
