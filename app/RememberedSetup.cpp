/*
 * Reads and writes the remembered set-up as keys of a single "Setup" group in an INI file through
 * QSettings. Reading returns nothing when the file has no such group. Otherwise it starts from the
 * struct's defaults and replaces each number only when the stored text converts, while text keys
 * take whatever is stored, which is empty when the key is absent. Writing stores every field,
 * removes the gas B limit key when there is no limit, and flushes before reporting the file's
 * status.
 */
#include "app/RememberedSetup.h"

#include <QSettings>

namespace gasmixer {
namespace {

constexpr const char* Group = "Setup";

QString Text(const std::string& text) { return QString::fromStdString(text); }

std::string TextOf(const QSettings& settings, const char* key)
{
    return settings.value(key).toString().toStdString();
}

// A missing key or text that is not a whole number makes toInt fail, so the field keeps its
// default; for example "abc" under "a_ppm" leaves GasAPpm at 0.
int IntegerOf(const QSettings& settings, const char* key, int fallback)
{
    bool ok = false;
    const int value = settings.value(key).toInt(&ok);
    return ok ? value : fallback;
}

}  // namespace

std::optional<TRememberedSetup> ReadRememberedSetup(const std::string& path)
{
    QSettings settings(Text(path), QSettings::IniFormat);
    // Checking for the group first tells a file that never held a set-up apart from one whose
    // values all fell back to defaults.
    if (!settings.childGroups().contains(QString::fromLatin1(Group))) return std::nullopt;
    settings.beginGroup(Group);
    TRememberedSetup setup;
    setup.RelayPort = TextOf(settings, "relay_port");
    setup.MfcPort = TextOf(settings, "mfc_port");
    setup.GasA = TextOf(settings, "gas_a");
    setup.GasB = TextOf(settings, "gas_b");
    setup.GasAPpm = IntegerOf(settings, "a_ppm", setup.GasAPpm);
    setup.H2OPpm = IntegerOf(settings, "h2o_ppm", setup.H2OPpm);
    bool ok = false;
    const double limit = settings.value("b_limit").toDouble(&ok);
    if (ok) setup.GasBLimit = limit;
    setup.StoreInterval = IntegerOf(settings, "store_interval", setup.StoreInterval);
    setup.LineLostStopS = IntegerOf(settings, "line_lost_stop_s", setup.LineLostStopS);
    setup.AutosaveName = TextOf(settings, "autosave_name");
    // The pressure must also be above zero; a stored "0" converts but is rejected, so
    // StandardPressureHpa stays.
    const double pressure = settings.value("bubbler_pressure_hpa").toDouble(&ok);
    if (ok && pressure > 0) setup.BubblerPressureHpa = pressure;
    return setup;
}

bool WriteRememberedSetup(const std::string& path, const TRememberedSetup& setup)
{
    QSettings settings(Text(path), QSettings::IniFormat);
    settings.beginGroup(Group);
    settings.setValue("relay_port", Text(setup.RelayPort));
    settings.setValue("mfc_port", Text(setup.MfcPort));
    settings.setValue("gas_a", Text(setup.GasA));
    settings.setValue("gas_b", Text(setup.GasB));
    settings.setValue("a_ppm", setup.GasAPpm);
    settings.setValue("h2o_ppm", setup.H2OPpm);
    // Removing the key rather than leaving it means a later read leaves GasBLimit empty instead of
    // bringing back an old limit.
    if (setup.GasBLimit) settings.setValue("b_limit", *setup.GasBLimit);
    else settings.remove("b_limit");
    settings.setValue("store_interval", setup.StoreInterval);
    settings.setValue("line_lost_stop_s", setup.LineLostStopS);
    settings.setValue("autosave_name", Text(setup.AutosaveName));
    settings.setValue("bubbler_pressure_hpa", setup.BubblerPressureHpa);
    settings.endGroup();
    // Sync writes the file now, so the status checked next reflects this write.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

}  // namespace gasmixer
