/*
 * Reads and writes the accuracy settings in the Accuracy group of the program's INI settings file.
 * Two visitors list every key once: the numbers with their valid ranges, and the stated-as keys
 * with the choices each may take. Load and save walk the same keys through them, so the two cannot
 * drift apart. Loading starts from the defaults and replaces a value only when the stored one is
 * usable, while saving writes every listed key. PlanMinutes is in neither list, so it is neither
 * read nor written here.
 */
#include "uncertainty/AccuracyStore.h"

#include "common/SettingsPath.h"

#include <QSettings>

#include <cmath>
#include <initializer_list>
#include <utility>

namespace gasmixer {
namespace {

const QString Group = QStringLiteral("Accuracy");

// Each remembered number, its key and its valid range.
template <typename F>
void ForEachNumber(TAccuracySettings& a, F&& visit)
{
    // Both controllers share key suffixes, told apart by prefix, e.g. MfcAReadingPercent and
    // MfcBReadingPercent.
    const auto controller = [&](const char* prefix, TControllerAccuracy& c) {
        const QString p = QString::fromLatin1(prefix);
        visit(p + "ReadingPercent", c.ReadingPercent, 0.0, 100.0);
        visit(p + "FullScalePercent", c.FullScalePercent, 0.0, 100.0);
        visit(p + "RepeatabilityPercent", c.RepeatabilityPercent, 0.0, 100.0);
        visit(p + "TotalizerResolutionGrams", c.TotalizerResolutionGrams, 0.0, 1000.0);
    };
    controller("MfcA", a.ControllerA);
    controller("MfcB", a.ControllerB);
    const auto gas = [&](const char* prefix, TGasAccuracy& g) {
        const QString p = QString::fromLatin1(prefix);
        visit(p + "Purity", g.Purity, 0.0, 1.0);
        visit(p + "CertifiedPercent", g.CertifiedPercent, 0.0, 100.0);
    };
    gas("GasA", a.GasA);
    gas("GasB", a.GasB);
    visit(QStringLiteral("WaterTemperatureLimit"), a.Water.TemperatureLimit, 0.0, 50.0);
    // Saturation below 0.5 is out of range, so a stored 0.3 keeps the default 0.98.
    visit(QStringLiteral("SaturationMinimum"), a.Water.SaturationMinimum, 0.5, 1.0);
    visit(QStringLiteral("PressureLimitHpa"), a.Water.PressureLimitHpa, 0.0, 500.0);
    visit(QStringLiteral("UnmeasuredPressureLimitHpa"), a.Water.UnmeasuredPressureLimitHpa, 0.0, 500.0);
}

struct StatedAsName {
    TStatedAs StatedAs;
    const char* Text;
};
constexpr StatedAsName StatedAsNames[] = {{TStatedAs::Standard, "standard"},
                                          {TStatedAs::Expanded, "expanded"},
                                          {TStatedAs::Limit, "limit"},
                                          {TStatedAs::Included, "included"}};

// Every enumerator has an entry, so the empty result is reached only for a value outside the enum.
QString StatedAsText(TStatedAs statedAs)
{
    for (const StatedAsName& name : StatedAsNames)
        if (name.StatedAs == statedAs) return QString::fromLatin1(name.Text);
    return {};
}

// A text the file does not know, or one the quantity cannot be stated as, keeps the default.
void LoadStatedAs(QSettings& settings, const QString& key, TStatedAs& statedAs,
                  std::initializer_list<TStatedAs> allowed)
{
    // A missing key reads as an empty string, which matches no name, so the default stays.
    const QString text = settings.value(key).toString();
    for (const TStatedAs candidate : allowed)
        if (text == StatedAsText(candidate)) statedAs = candidate;
}

// The controller's keys of how each figure is stated.
template <typename F>
void ForEachStatedAs(TAccuracySettings& a, F&& visit)
{
    for (const auto& [prefix, c] : {std::pair{"MfcA", &a.ControllerA}, std::pair{"MfcB", &a.ControllerB}}) {
        const QString p = QString::fromLatin1(prefix);
        // Accuracy may not be loaded as included, nor repeatability as expanded. Such a stored
        // text is ignored and the default kept.
        visit(p + "StatedAs", c->AccuracyStatedAs, {TStatedAs::Limit, TStatedAs::Standard, TStatedAs::Expanded});
        visit(p + "RepeatabilityStatedAs", c->RepeatabilityStatedAs,
              {TStatedAs::Limit, TStatedAs::Standard, TStatedAs::Included});
    }
}

QSettings ProgramSettings()
{
    return QSettings(QString::fromStdString(DefaultSettingsPath()), QSettings::IniFormat);
}

}  // namespace

TAccuracySettings LoadAccuracy(QSettings& settings)
{
    TAccuracySettings a;
    settings.beginGroup(Group);
    ForEachNumber(a, [&](const QString& key, double& value, double low, double high) {
        bool ok = false;
        const double read = settings.value(key).toDouble(&ok);
        if (ok && std::isfinite(read) && read >= low && read <= high) value = read;
    });
    ForEachStatedAs(a, [&](const QString& key, TStatedAs& statedAs, std::initializer_list<TStatedAs> allowed) {
        LoadStatedAs(settings, key, statedAs, allowed);
    });
    settings.endGroup();
    return a;
}

void SaveAccuracy(QSettings& settings, const TAccuracySettings& accuracy)
{
    // A copy, because the visitors take mutable references; the saver only reads through them.
    TAccuracySettings a = accuracy;
    settings.beginGroup(Group);
    ForEachNumber(a, [&](const QString& key, double& value, double, double) { settings.setValue(key, value); });
    ForEachStatedAs(a, [&](const QString& key, TStatedAs& statedAs, std::initializer_list<TStatedAs>) {
        settings.setValue(key, StatedAsText(statedAs));
    });
    settings.endGroup();
}

TAccuracySettings LoadRememberedAccuracy()
{
    // Each call opens the settings file afresh at the default path.
    QSettings settings = ProgramSettings();
    return LoadAccuracy(settings);
}

void RememberAccuracy(const TAccuracySettings& accuracy)
{
    QSettings settings = ProgramSettings();
    SaveAccuracy(settings, accuracy);
}

}  // namespace gasmixer
