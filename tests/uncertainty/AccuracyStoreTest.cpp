/*
 * Checks that accuracy settings are saved to and read back from an INI file under the user's
 * config home, inside an Accuracy group. Before each test the fixture points XDG_CONFIG_HOME at a
 * new temporary folder, so RememberAccuracy and LoadRememberedAccuracy use only that folder's
 * gasmixer/gasmixer.conf. The tests round-trip a settings value, check that keys in other groups
 * of the same file survive a save, and check that bad or out-of-range stored values fall back to
 * their defaults one field at a time.
 */
#include "uncertainty/AccuracyStore.h"
#include "tests/support/ScopedEnv.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace gasmixer {
namespace {

class AccuracyStore : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        // Set in SetUp, after the check on the folder, so a failed check returns before the
        // variable is pointed at it.
        configHome_.emplace("XDG_CONFIG_HOME", folder_.path().toLocal8Bit().constData());
    }

    // The file the store is expected to use under XDG_CONFIG_HOME. Tests open it directly with
    // QSettings to inspect or corrupt it.
    QString ConfFile() const { return folder_.path() + "/gasmixer/gasmixer.conf"; }

    QTemporaryDir folder_;
    std::optional<test::ScopedEnv> configHome_;
};

TEST_F(AccuracyStore, NothingRememberedGivesTheDefaults)
{
    EXPECT_EQ(LoadRememberedAccuracy(), TAccuracySettings{});
}

TEST_F(AccuracyStore, RemembersEveryValueInItsOwnGroup)
{
    TAccuracySettings a;
    a.ControllerA = {1.0, 0.3, TStatedAs::Standard, 0.15, TStatedAs::Included, 0.001};
    a.ControllerB.RepeatabilityStatedAs = TStatedAs::Standard;
    a.ControllerB.ReadingPercent = 0.8;
    a.GasA.Purity = 0.9995;
    a.GasB.CertifiedPercent = 2.0;
    a.Water = {0.2, 0.95, 2.5};
    RememberAccuracy(a);
    EXPECT_TRUE(QFile::exists(ConfFile()));
    // Equality after a reload shows that every value, including the non-default stated-as choices,
    // survives the round trip.
    EXPECT_EQ(LoadRememberedAccuracy(), a);

    QSettings other(ConfFile(), QSettings::IniFormat);
    // A key in another group, written before defaults are saved, must still be there afterwards.
    other.setValue(QStringLiteral("Setup/Port"), QStringLiteral("kept"));
    other.sync();
    // Stated-as choices are stored as lowercase words.
    EXPECT_EQ(other.value(QStringLiteral("Accuracy/MfcAStatedAs")).toString(), QStringLiteral("standard"));
    EXPECT_EQ(other.value(QStringLiteral("Accuracy/MfcARepeatabilityStatedAs")).toString(),
              QStringLiteral("included"));
    RememberAccuracy(TAccuracySettings{});
    QSettings reread(ConfFile(), QSettings::IniFormat);
    EXPECT_EQ(reread.value(QStringLiteral("Setup/Port")).toString(), QStringLiteral("kept"));
}

TEST_F(AccuracyStore, UnreadableOrOutOfRangeValuesReadAsDefaults)
{
    {
        // Scoped so that this QSettings writes its file before LoadRememberedAccuracy reads it.
        QSettings file(ConfFile(), QSettings::IniFormat);
        file.setValue(QStringLiteral("Accuracy/MfcAReadingPercent"), QStringLiteral("a lot"));
        file.setValue(QStringLiteral("Accuracy/GasAPurity"), 1.5);
        file.setValue(QStringLiteral("Accuracy/WaterTemperatureLimit"), QStringLiteral("nan"));
        file.setValue(QStringLiteral("Accuracy/MfcBStatedAs"), QStringLiteral("roughly"));
        // The accuracy itself cannot be left out, nor the repeatability be expanded.
        file.setValue(QStringLiteral("Accuracy/MfcAStatedAs"), QStringLiteral("included"));
        file.setValue(QStringLiteral("Accuracy/MfcARepeatabilityStatedAs"), QStringLiteral("expanded"));
        // The only valid value written, so the expected result is the defaults with just this
        // field changed.
        file.setValue(QStringLiteral("Accuracy/MfcBFullScalePercent"), 0.25);
    }
    TAccuracySettings expected;
    expected.ControllerB.FullScalePercent = 0.25;
    EXPECT_EQ(LoadRememberedAccuracy(), expected);
}

}  // namespace
}  // namespace gasmixer
