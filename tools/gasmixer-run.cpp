// gasmixer-run: a mixture program on the mixer, unattended and without a
// display: the mixer core alone, with no window.

#include "common/OpenFileLimit.h"
#include "common/SettingsPath.h"
#include "common/TextFormat.h"
#include "common/Version.h"
#include "mixer/Mixer.h"
#include "mixer/SafeState.h"
#include "mixer/SignalBridge.h"
#include "mixer/SystemFormatSettings.h"
#include "program/ProgramFile.h"
#include "remote/RemoteAccess.h"
#include "session/MixerSession.h"
#include "tools/HeadlessRun.h"
#include "tools/RecoverJournal.h"
#include "tools/RunOptions.h"

#include "uncertainty/AccuracyStore.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <csignal>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

namespace {

std::optional<gasmixer::MixtureProgram> LoadProgram(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::cerr << "gasmixer-run: cannot read " << path << '\n';
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    gasmixer::ParsedProgram parsed = gasmixer::ParseProgram(text.str());
    if (!parsed.Program)
        std::cerr << "gasmixer-run: " << path << ", line " << parsed.Error.Line << ": " << parsed.Error.Reason << '\n';
    return parsed.Program;
}

// Held back from the first line on, until the bridge takes them: no signal
// finds the default handler once the equipment may be touched.
void HoldStopSignals(int how)
{
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : gasmixer::SignalBridge::Signals) sigaddset(&held, signal);
    sigprocmask(how, &held, nullptr);
}

int MakeSafe(const gasmixer::RunOptions& options)
{
    const std::vector<std::string> unconfirmed = gasmixer::MakeSafe(
        options.RelayPort, options.MfcPort, {gasmixer::SystemMonotonicClock::Instance(), gasmixer::Pause},
        [](const std::vector<std::string>& pending) {
            for (const std::string& what : pending) std::cerr << gasmixer::NotConfirmedLine(what) << '\n';
        });
    gasmixer::TellOutcome({unconfirmed}, std::cout, std::cerr);
    return unconfirmed.empty() ? gasmixer::HeadlessRun::Succeeded : gasmixer::HeadlessRun::Unsafe;
}

// The remote access with the settings file's tokens, made there when missing,
// and its "Allow control". False after saying why it cannot listen.
bool ServeRemote(gasmixer::RemoteAccess& remote, const gasmixer::RunOptions& options)
{
    const std::string path = gasmixer::DefaultSettingsPath();
    const gasmixer::RemoteSettings kept = gasmixer::ReadRemoteSettings(path);
    gasmixer::RemoteSettings settings = gasmixer::WithTokens(kept);
    if (settings != kept && !gasmixer::WriteRemoteSettings(path, settings)) {
        std::cerr << "gasmixer-run: cannot keep the remote access tokens in " << path << '\n';
        return false;
    }
    settings.Enabled = true;
    settings.Address = *gasmixer::ParseListenAddress(options.Api);
    for (const std::string& line : remote.Apply(settings)) std::cerr << "gasmixer-run: " << line << '\n';
    if (remote.Port()) std::cerr << "gasmixer-run: the remote access tokens are in " << path << '\n';
    return remote.Port().has_value();
}

}  // namespace

int main(int argc, char** argv)
{
    HoldStopSignals(SIG_BLOCK);
    const gasmixer::ParsedRunOptions parsed = gasmixer::ParseRunOptions({argv + 1, argv + argc});
    if (!parsed.Options) {
        std::cerr << "gasmixer-run: " << parsed.Error << '\n' << gasmixer::RunUsage;
        return gasmixer::HeadlessRun::BadInput;
    }
    if (parsed.Options->Help) {
        std::cout << gasmixer::RunUsage;
        return 0;
    }
    if (parsed.Options->Version) {
        std::cout << gasmixer::VersionText("gasmixer-run");
        return 0;
    }
    gasmixer::RaiseOpenFileLimit();
    if (parsed.Options->MakeSafe) return MakeSafe(*parsed.Options);
    if (!parsed.Options->RecoverPath.empty())
        return gasmixer::RecoverJournal(parsed.Options->RecoverPath, parsed.Options->SavePath, std::cerr);
    const std::optional<gasmixer::MixtureProgram> program = LoadProgram(parsed.Options->ProgramPath);
    if (!program) return gasmixer::HeadlessRun::BadInput;

    // A report needs fonts, which need a graphical application; with no
    // display it draws off screen.
    const bool report = !parsed.Options->ReportPath.empty();
    if (report && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QCoreApplication> application =
        report ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    gasmixer::SetFormatSettings(gasmixer::SystemFormatSettings());

    const gasmixer::SystemClock clock;
    gasmixer::HeadlessRun run(*parsed.Options, std::cout, std::cerr);
    const gasmixer::TAccuracySettings accuracy = gasmixer::LoadRememberedAccuracy();
    run.SetAccuracy(accuracy);
    // The remote access watches the mixer from its first exchange, so that
    // it knows the set-up once it serves.
    const bool api = !parsed.Options->Api.empty();
    gasmixer::MixerSession session({clock}, {.remote = api ? std::optional<gasmixer::MixerSession::RemoteOptions>({.accuracy = accuracy})
                                                      : std::nullopt});
    session.Attach(run);
    // The set-up and the start run on this thread, before the mixer has its own.
    gasmixer::TMixer& mixer = session.Mixer();
    run.Attach(mixer);
    // A signal before the program starts ends the run before it does.
    std::optional<int> early;
    bool started = false;
    const gasmixer::SignalBridge stopSignals([&](int signal) {
        if (started) run.StopBySignal(signal);
        else if (!early) early = signal;
    });
    HoldStopSignals(SIG_UNBLOCK);
    const auto endBeforeStart = [&](int status) {
        const gasmixer::CloseOutcome outcome = mixer.Close();
        if (!outcome.Safe()) {
            gasmixer::TellOutcome(outcome, std::cout, std::cerr);
            return static_cast<int>(gasmixer::HeadlessRun::Unsafe);
        }
        return status;
    };
    if (!run.SetUp()) {
        if (run.SetUpStatus() == gasmixer::HeadlessRun::Failed) std::cerr << "gasmixer-run: the set-up failed\n";
        return endBeforeStart(run.SetUpStatus());
    }
    if (api && !ServeRemote(*session.Remote(), *parsed.Options)) return endBeforeStart(gasmixer::HeadlessRun::Failed);
    QCoreApplication::processEvents();
    if (early) {
        std::cerr << "gasmixer-run: stopped by signal " << *early << " before the program started\n";
        return endBeforeStart(gasmixer::HeadlessRun::Succeeded);
    }
    if (!run.Start(*program)) return endBeforeStart(gasmixer::HeadlessRun::BadInput);
    started = true;

    session.StartThread();
    return application->exec();
}
