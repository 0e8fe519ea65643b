/*
 * Runs the gasmixer-plan tool through RunPlan and checks its output against the same planning
 * library called in process. The text report must equal PlanMixture's Report line for line. The
 * JSON must carry each plan value, the uncertainty budget from PlanUncertainty and the water
 * figures. DefaultInput rebuilds the request the tool makes from gases and amounts alone, so any
 * change to the tool's defaults must also be made there. Other tests pin the controller options,
 * the cap on water at saturation, a mixture with no plan, an unwritable output and the help text.
 */
#include "PlanProcess.h"

#include "common/TextFormat.h"
#include "mixing/MixturePlanner.h"
#include "uncertainty/MixtureUncertainty.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gasmixer {
namespace {

using test::PlanRun;
using test::RunPlan;

// Rebuilds the tool's text output from report lines. Every line ends with a newline, the last one
// included, and an empty report gives an empty string.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// The request the tool makes by default: the imaginary mixer's controllers,
// half of gas B's full scale, the bubbler at 20 ºC.
PlanInput DefaultInput(const char* gasA, const char* gasB, int a, int w)
{
    PlanInput in;
    in.GasAPpm = a;
    // Gas B takes whatever a and w leave of a million. For a=150 and w=10000 that is 989850, the
    // b_ppm the JSON test expects.
    in.GasBPpm = 1'000'000 - a - w;
    in.H2OPpm = w;
    // The tool uses the vapour pressure at 20 ºC when --ph2o is absent; the bubbler test below
    // checks ph2o against this same value.
    in.PH2O = WaterVapourPressure(20.0f);
    // The default limit on gas B. With --mfc-b 2.0:50 it gives the 1.000 g/min maximum checked in
    // the controller test.
    in.GasBLimit = 0.5;
    in.CompoundA = FindCompound(gasA);
    in.CompoundB = FindCompound(gasB);
    in.FlowInfoA = FakeFlowInfoA();
    in.FlowInfoB = FakeFlowInfoB();
    // The command aims as the mixer does, with the accuracy it remembers:
    // none here, so the defaults.
    in.SetAim(PlanAimOf(TAccuracySettings{}));
    return in;
}

QJsonObject ParseJson(const std::string& text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    // EXPECT rather than ASSERT: on a parse failure the error is reported and an empty object is
    // returned. The caller's field checks then fail too, instead of the test stopping here.
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    EXPECT_TRUE(doc.isObject());
    return doc.object();
}

TEST(GasmixerPlan, PrintsTheWindowsReport)
{
    // A trace of gas A dry, the same trace with water, and gas A as the main part of the mixture.
    for (const auto& [a, w] : {std::pair{150, 0}, {150, 10000}, {600000, 0}}) {
        const PlanRun run = RunPlan(
            {"--gas-a", "O2", "--gas-b", "Ar", "--a-ppm", QString::number(a), "--h2o-ppm", QString::number(w)});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "");
        // Standard output must equal the in-process report byte for byte, so the tool may not add,
        // drop or reformat any line.
        EXPECT_EQ(run.out, Joined(PlanMixture(DefaultInput("O2", "Ar", a, w)).Report)) << a << " " << w;
    }
}

TEST(GasmixerPlan, ControllerOptionsReplaceRangeAndDefaultLimit)
{
    // Each --mfc option gives full scale and turndown, and the minimum flow is one divided by the
    // other: 0.01 / 50 = 0.000 2 g/min for gas A.
    const PlanRun run = RunPlan(
        {"--gas-a", "H2", "--gas-b", "N2", "--a-ppm", "5000", "--mfc-a", "0.01:50", "--mfc-b", "2.0:50"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // 2.0 / 50 as a single-precision minimum is 0.039 999 999 1.
    for (const char* line :
         {"  Turndown ratio : 50\n", "  Min flow of gas A : 0.000 200 000 g/min\n",
          "  Max flow of gas A : 0.010 000 000 g/min\n", "  Min flow of gas B : 0.039 999 999 g/min\n",
          "  Max flow of gas B : 1.000 000 000 g/min\n", "Limiting flow for gas B leads to increased\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line;

    // With the limit raised to gas B's full scale, the maximum is the full 2 g/min and the warning
    // about limiting is not printed.
    const PlanRun atFullScale =
        RunPlan({"--gas-a", "H2", "--gas-b", "N2", "--a-ppm", "5000", "--mfc-b", "2.0:50", "--b-limit", "2"});
    ASSERT_EQ(atFullScale.exitCode, 0) << atFullScale.err;
    EXPECT_NE(atFullScale.out.find("  Max flow of gas B : 2.000 000 000 g/min\n"), std::string::npos);
    EXPECT_EQ(atFullScale.out.find("Limiting flow"), std::string::npos);
}

TEST(GasmixerPlan, JsonCarriesThePlanExactly)
{
    const PlanRun run =
        RunPlan({"--gas-a", "O2", "--gas-b", "Ar", "--a-ppm", "150", "--h2o-ppm", "10000", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const QJsonObject json = ParseJson(run.out);
    const PlanResult plan = PlanMixture(DefaultInput("O2", "Ar", 150, 10000));

    EXPECT_EQ(json["method"].toString().toStdString(), "A (pulse) in B/H2O");
    EXPECT_EQ(json["defined"].toBool(), true);
    EXPECT_EQ(json["a_ppm"].toInt(), 150);
    EXPECT_EQ(json["b_ppm"].toInt(), 989850);
    EXPECT_EQ(json["h2o_ppm"].toInt(), 10000);
    EXPECT_EQ(json["max_mass_ppm"].toInteger(), plan.MaxMassPpm);
    EXPECT_EQ(json["flow_a"].toDouble(), plan.RequiredFlowA);
    EXPECT_EQ(json["wetting_fraction"].toDouble(), plan.WettingFraction);
    // Values the plan keeps as float are narrowed back from JSON's double, so they are compared at
    // the plan's own precision.
    EXPECT_EQ(static_cast<float>(json["timescale_a"].toDouble()), plan.TimescaleA);
    EXPECT_EQ(static_cast<float>(json["rel_a"].toDouble()), plan.RelA);
    EXPECT_EQ(static_cast<float>(json["q_b"].toDouble()), plan.QB);
    EXPECT_EQ(json["required_flow_b"].toDouble(), plan.RequiredFlowB);

    const QJsonArray report = json["report"].toArray();
    // ASSERT on the length first, so the index into plan.Report in the loop stays in range.
    ASSERT_EQ(static_cast<std::size_t>(report.size()), plan.Report.size());
    for (qsizetype i = 0; i < report.size(); ++i)
        EXPECT_EQ(report[i].toString().toStdString(), plan.Report[static_cast<std::size_t>(i)]);
}

// The budget of the plan, with the accuracy the window remembered, or the
// defaults when it remembered none.
TEST(GasmixerPlan, JsonCarriesTheUncertaintyBudget)
{
    const QStringList args{"--gas-a", "O2", "--gas-b", "Ar", "--a-ppm", "150", "--h2o-ppm", "10000", "--json"};
    const PlanInput input = DefaultInput("O2", "Ar", 150, 10000);
    const PlanResult plan = PlanMixture(input);
    // A temporary folder is the config root for the second run, passed as RunPlan's third
    // argument. The empty QString run has no remembered accuracy.
    QTemporaryDir config;
    TAccuracySettings remembered;
    remembered.ControllerA.ReadingPercent = 2.0;
    // The temporary QSettings is destroyed at the end of this statement, which writes the file to
    // disk before the tool runs. The key matches remembered.ControllerA.ReadingPercent, so both
    // sides use 2 %.
    QSettings(config.path() + "/gasmixer/gasmixer.conf", QSettings::IniFormat)
        .setValue("Accuracy/MfcAReadingPercent", 2.0);

    for (const auto& [folder, accuracy] : {std::pair{QString(), TAccuracySettings{}}, std::pair{config.path(), remembered}}) {
        const PlanRun run = RunPlan(args, {}, folder);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const QJsonObject u = ParseJson(run.out)["uncertainty"].toObject();
        const TMixtureUncertainty expected = PlanUncertainty(input, plan, accuracy);
        EXPECT_EQ(u["coverage_factor"].toDouble(), 2.0);
        int s = 0;
        // The species run in the order gas A, gas B, water, the same order as expected.Species.
        for (const char* key : {"a_ppm", "b_ppm", "h2o_ppm"}) {
            const QJsonObject species = u[key].toObject();
            EXPECT_EQ(species["ppm"].toDouble(), expected.Species[s].Ppm) << key;
            EXPECT_EQ(species["expanded"].toDouble(), expected.Species[s].Expanded) << key;
            ++s;
        }
        const QJsonArray budget = u["budget"].toArray();
        ASSERT_EQ(static_cast<std::size_t>(budget.size()), expected.Budget.size());
        double sharesOfA = 0.0;
        for (qsizetype i = 0; i < budget.size(); ++i) {
            const QJsonObject line = budget[i].toObject();
            EXPECT_EQ(line["input"].toString().toStdString(), expected.Budget[static_cast<std::size_t>(i)].Input);
            // Each budget line holds one contribution per species, three in all.
            EXPECT_EQ(line["contribution"].toArray().size(), 3);
            sharesOfA += line["share"].toArray()[0].toDouble();
        }
        // The shares of gas A (element 0) must add up to 1 over the whole budget.
        EXPECT_NEAR(sharesOfA, 1.0, 1e-12);
    }
}

TEST(GasmixerPlan, WaterIsCappedAtSaturationUnlessFake)
{
    const PlanRun capped = RunPlan({"--gas-a", "O2", "--gas-b", "Ar", "--a-ppm", "150", "--h2o-ppm", "30000",
                                    "--ph2o", "0.023", "--json"});
    ASSERT_EQ(capped.exitCode, 0) << capped.err;
    const QJsonObject json = ParseJson(capped.out);
    // Gas leaving the bubbler at the saturation estimate 0.99, with water's
    // enhancement in argon by Buck's formula at 19.94 ºC (where the vapour
    // pressure is 0.023 atm), f = 1.004 200 2: 999 850 x 0.99 x f x 0.023
    // = 22 862.21.
    EXPECT_EQ(json["h2o_ppm"].toInt(), 22862);
    // Gas B is refilled to keep the total at a million: 1 000 000 - 150 - 22 862 = 976 988.
    EXPECT_EQ(json["b_ppm"].toInt(), 976988);
    EXPECT_EQ(capped.err, "gasmixer-plan: water reduced to 22862 ppm, what gas B saturated at --ph2o and "
                          "--pressure-hpa can carry (--fake keeps it)\n");

    // Below an atmosphere saturated gas holds more, and f a little less
    // (1.003 879 9): 999 850 x 0.99 x f x 0.023 x 1013.25 / 920 = 25 171.46.
    const PlanRun high = RunPlan({"--gas-a", "O2", "--gas-b", "Ar", "--a-ppm", "150", "--h2o-ppm", "30000",
                                  "--ph2o", "0.023", "--pressure-hpa", "920", "--json"});
    ASSERT_EQ(high.exitCode, 0) << high.err;
    EXPECT_EQ(ParseJson(high.out)["h2o_ppm"].toInt(), 25171);

    // --fake skips the cap: the water asked for goes through unchanged, and no warning is written.
    const PlanRun fake = RunPlan({"--gas-a", "O2", "--gas-b", "Ar", "--a-ppm", "150", "--h2o-ppm", "30000",
                                  "--ph2o", "0.023", "--fake", "--json"});
    ASSERT_EQ(fake.exitCode, 0) << fake.err;
    EXPECT_EQ(ParseJson(fake.out)["h2o_ppm"].toInt(), 30000);
    EXPECT_EQ(fake.err, "");
}

// 10 000 ppm of water in N2 at 920 hPa, as the worked example of the water
// law (WaterLawTest) but aimed with the saturation estimate 0.99: f s p =
// 1.003 881 12 x 0.99 x 0.023 080 43, x = f s p / (P - f s p) = 0.025 919 55,
// a share of 0.010 101 01 / x = 0.389 728.
TEST(GasmixerPlan, JsonShowsTheBubblerBesideTheWettingFraction)
{
    const PlanRun run = RunPlan({"--gas-a", "O2", "--gas-b", "N2", "--a-ppm", "0", "--h2o-ppm", "10000",
                                 "--pressure-hpa", "920", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const QJsonObject json = ParseJson(run.out);
    EXPECT_EQ(json["pressure_hpa"].toDouble(), 920.0);
    // --ph2o is not given, so the reported value is the 20 ºC default that DefaultInput also uses.
    EXPECT_EQ(json["ph2o"].toDouble(), double{WaterVapourPressure(20.0f)});
    EXPECT_EQ(json["saturation"].toDouble(), 0.99);
    EXPECT_TRUE(json["pressure_measured"].toBool()) << "920 hPa was entered";
    EXPECT_NEAR(json["enhancement"].toDouble(), 1.0038811, 1e-6);
    EXPECT_NEAR(json["wetting_fraction"].toDouble(), 0.389728, 1e-6);
    bool shown = false;
    // The report is searched for this exact line, with the pressure printed to two decimals.
    for (const auto& line : json["report"].toArray()) shown = shown || line.toString() == "  Bubbler pressure  : 920.00 hPa";
    EXPECT_TRUE(shown) << "in the plan report";
    // The plan made up for the bubbler short of saturation: its correction
    // says so, and the water expected is the water asked.
    QJsonObject saturation;
    // Finds the correction by its input name; if it stays empty, the correction was not listed.
    for (const auto& line : json["uncertainty"].toObject()["corrections"].toArray())
        if (line.toObject()["input"].toString() == QStringLiteral("Saturation efficiency")) saturation = line.toObject();
    ASSERT_FALSE(saturation.isEmpty());
    EXPECT_TRUE(saturation["compensated"].toBool());
    // Index 2 is water, following the gas A, gas B, water order of the species.
    EXPECT_LT(saturation["shift"].toArray()[2].toDouble(), 0.0) << "less water than saturated";
    EXPECT_NEAR(json["uncertainty"].toObject()["h2o_ppm"].toObject()["ppm"].toDouble(), 10000, 1);
    EXPECT_TRUE(json["expected"].toString().startsWith(QStringLiteral("Expected: 10 000 ± ")))
        << json["expected"].toString().toStdString();
}

TEST(GasmixerPlan, FakeMixerWithoutGasB)
{
    // With 990000 ppm of A and 10000 of water, nothing is left for B. Under --fake the tool still
    // plans, with the method reversed and gas B at zero.
    const PlanRun run =
        RunPlan({"--gas-a", "O2", "--gas-b", "Ar", "--a-ppm", "990000", "--h2o-ppm", "10000", "--fake", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const QJsonObject json = ParseJson(run.out);
    EXPECT_EQ(json["method"].toString().toStdString(), "B/H2O (pulse) in A");
    EXPECT_EQ(json["b_ppm"].toInt(), 0);
    EXPECT_EQ(json["wetting_fraction"].toDouble(), 0.0);
}

TEST(GasmixerPlan, NoPlanIsNotSuccess)
{
    // Water alone, with neither gas A nor gas B, has no plan, and the tool exits 1 in both the
    // text and the JSON form.
    const QStringList waterOnly = {"--gas-a", "O2", "--gas-b", "Ar", "--a-ppm",
                                   "0", "--h2o-ppm", "1000000", "--fake"};
    const PlanRun text = RunPlan(waterOnly);
    EXPECT_EQ(text.exitCode, 1);
    EXPECT_EQ(text.out, "No mixing plan exists for a mixture without gas A and gas B\n");

    const PlanRun json = RunPlan(waterOnly + QStringList{"--json"});
    EXPECT_EQ(json.exitCode, 1);
    const QJsonObject object = ParseJson(json.out);
    EXPECT_TRUE(object["method"].isNull());
    // toBool(true) returns true when the key is missing, so only an explicit false passes.
    EXPECT_EQ(object["defined"].toBool(true), false);
    EXPECT_TRUE(object["flow_a"].isNull());
    EXPECT_TRUE(object["uncertainty"].isNull());
    // The amounts asked for are still reported when no plan exists.
    EXPECT_EQ(object["h2o_ppm"].toInt(), 1000000);
}

TEST(GasmixerPlan, UnwritableOutputIsAFailure)
{
    // Writes to /dev/full fail for lack of space, so the tool must notice the failed write and
    // exit 1 instead of reporting success.
    const PlanRun run = RunPlan({"--gas-a", "O2", "--gas-b", "Ar", "--a-ppm", "150"}, "/dev/full");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "gasmixer-plan: cannot write the output\n");
}

TEST(GasmixerPlan, HelpExplainsEveryOption)
{
    const PlanRun run = RunPlan({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    // Besides each option, the help must name the units the values are given in.
    for (const char* option : {"--gas-a", "--gas-b", "--a-ppm", "--h2o-ppm", "--ph2o", "--b-limit", "--mfc-a",
                               "--mfc-b", "--fake", "--json", "ppm", "atm", "g/min"})
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace gasmixer
