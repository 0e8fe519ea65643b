// What every installed command answers before it does anything: its version
// and a help that help2man turns into its manual.
#include <gtest/gtest.h>

#include <QProcess>

#include <string>

namespace gasmixer::test {
namespace {

// A command's printed name and the path of its built program. Each path comes from a macro set at
// build time.
struct Command {
    const char* name;
    const char* path;
};

const Command Commands[] = {{"gasmixer", GASMIXER_PROGRAM_PATH},
                            {"gasmixer-run", GASMIXER_RUN_PATH},
                            {"gasmixer-plan", GASMIXER_PLAN_PATH},
                            {"gasmixer-sim", GASMIXER_SIM_PATH}};

// The defaults, exit code -1 and empty output, mark a run that timed out or did not end normally,
// so every check on such a run fails.
struct Answer {
    int exitCode = -1;
    std::string out;
};

Answer Ask(const Command& command, const QStringList& options)
{
    QProcess process;
    // No display: the window must answer before it needs one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without DISPLAY or QT_QPA_PLATFORM a Qt window has no platform to start on. Any output the
    // test sees must therefore come before the program reaches for a display.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(environment);
    process.start(QString::fromUtf8(command.path), options);
    // Waits up to 30 s. A timeout or a crash returns the default Answer instead of a partial
    // result.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit) return {};
    return {process.exitCode(), process.readAllStandardOutput().toStdString()};
}

TEST(CommandLine, EveryCommandAnswersVersionAndHelp)
{
    for (const Command& command : Commands) {
        SCOPED_TRACE(command.name);
        const Answer version = Ask(command, {"--version"});
        EXPECT_EQ(version.exitCode, 0);
        // The version output must be exactly the name, a space, the build's version string and a
        // newline.
        EXPECT_EQ(version.out, std::string(command.name) + " " + GASMIXER_VERSION + "\n");

        const Answer help = Ask(command, {"--help"});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_TRUE(help.out.starts_with(std::string("Usage: ") + command.name + " ")) << help.out;
        // Each help text must mention --version and contain these section headings.
        for (const char* part : {"--version", "Exit status:", "Files:", "Examples:"})
            EXPECT_NE(help.out.find(part), std::string::npos) << part;
    }
}

TEST(CommandLine, TheWindowRefusesAMalformedApiBeforeItNeedsADisplay)
{
    // A missing value, port 0 and a non-numeric address are each refused with exit code 2. The
    // usage message goes to standard output, which is the only stream read here.
    for (const QStringList& args : {QStringList{"--api"}, QStringList{"--api", "0"}, QStringList{"--api", "x:1"}}) {
        const Answer answer = Ask(Commands[0], args);
        EXPECT_EQ(answer.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(answer.out.starts_with("gasmixer: --api needs [ADDRESS:]PORT")) << answer.out;
    }
}

}  // namespace
}  // namespace gasmixer::test
