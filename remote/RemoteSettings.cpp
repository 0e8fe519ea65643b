/*
 * Keeps the remote access settings as the "remote" group of an INI file through QSettings. Reading
 * never fails: missing keys keep the struct's defaults, and an address that does not parse keeps
 * the default address. Writing first makes sure the file exists with owner-only permissions, then
 * writes and syncs, then sets the permissions once more. WithTokens fills only the tokens that are
 * empty.
 */
#include "remote/RemoteSettings.h"

#include "remote/AccessTokens.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace gasmixer {

namespace {

constexpr auto OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString Text(const std::string& s) { return QString::fromStdString(s); }

// Created empty and private before the first write, so that the tokens are
// never in a file others may read, not even for a moment.
bool MakePrivate(const QString& path)
{
    // If the folder cannot be made, the open below fails and false is returned.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // An existing file is neither opened nor truncated; only its permissions change.
    if (!file.exists() && !file.open(QIODevice::WriteOnly)) return false;
    file.close();
    return file.setPermissions(OwnerOnly);
}

}  // namespace

RemoteSettings ReadRemoteSettings(const std::string& path)
{
    RemoteSettings remote;
    const QSettings settings(Text(path), QSettings::IniFormat);
    remote.Enabled = settings.value("remote/enabled", false).toBool();
    const std::string address = settings.value("remote/address").toString().toStdString();
    const auto port = settings.value("remote/port").toString().toStdString();
    if (const auto parsed = ParseListenAddress(address.empty() ? port : address + ":" + port)) remote.Address = *parsed;
    remote.ReadToken = settings.value("remote/read_token").toString().toStdString();
    remote.ControlToken = settings.value("remote/control_token").toString().toStdString();
    remote.AllowControl = settings.value("remote/allow_control", false).toBool();
    return remote;
}

bool WriteRemoteSettings(const std::string& path, const RemoteSettings& remote)
{
    if (!MakePrivate(Text(path))) return false;
    {
        QSettings settings(Text(path), QSettings::IniFormat);
        settings.beginGroup("remote");
        settings.setValue("enabled", remote.Enabled);
        settings.setValue("address", Text(remote.Address.Host));
        settings.setValue("port", remote.Address.Port);
        settings.setValue("read_token", Text(remote.ReadToken));
        settings.setValue("control_token", Text(remote.ControlToken));
        settings.setValue("allow_control", remote.AllowControl);
        settings.endGroup();
        settings.sync();
        // A failed sync returns false before the permissions are set again.
        if (settings.status() != QSettings::NoError) return false;
    }
    // The settings may have written a new file in the old one's place.
    return QFile::setPermissions(Text(path), OwnerOnly);
}

RemoteSettings WithTokens(RemoteSettings settings)
{
    // Tokens already set are kept, so calling this twice changes nothing.
    if (settings.ReadToken.empty()) settings.ReadToken = NewAccessToken();
    if (settings.ControlToken.empty()) settings.ControlToken = NewAccessToken();
    return settings;
}

}  // namespace gasmixer
