/*
 * Starts and updates remote access from the settings file, or from defaults when no path is set. A
 * given api address overrides the file: it enables access, sets the address and adds tokens
 * through WithTokens. Each change is written back, then applied to remote_, whose lines go to the
 * feedback memo and to the group box.
 */
#include "app/Form1.h"

#include "app/RemoteGroup.h"
#include "remote/RemoteAccess.h"

namespace gasmixer {

void TForm1::StartRemoteAccess()
{
    RemoteSettings settings =
        services_.settingsPath.empty() ? RemoteSettings{} : ReadRemoteSettings(services_.settingsPath);
    if (services_.api) {
        settings.Enabled = true;
        settings.Address = *services_.api;
        settings = WithTokens(settings);
    }
    GroupBoxRemote->SetSettings(settings);
    // Disabled settings are only shown, never applied.
    if (settings.Enabled) RemoteSettingsChanged(settings);
}

// Remembered at once: the tokens in the file are the ones clients are given.
void TForm1::RemoteSettingsChanged(const RemoteSettings& settings)
{
    if (!services_.settingsPath.empty() && !WriteRemoteSettings(services_.settingsPath, settings))
        On(told::DevFeedback{"The remote access settings could not be written to " + services_.settingsPath});
    const std::vector<std::string> lines = remote_.Apply(settings);
    for (const std::string& line : lines) On(told::DevFeedback{line});
    GroupBoxRemote->ShowState(settings.Enabled ? lines : std::vector<std::string>{"Off"});
}

}  // namespace gasmixer
