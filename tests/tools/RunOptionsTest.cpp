/*
 * Checks ParseRunOptions, which turns a list of command-line words into either a filled RunOptions
 * or an Error text. Each test builds an argument vector, often a copy of Full with words appended,
 * parses it, and compares the options through RunOptions equality or single fields, or compares
 * the exact error message. The cases cover the ordinary run with two ports and two gases, the
 * --fake, --recover and --make-safe modes and what each refuses, and the ranges of --pressure-hpa,
 * --line-lost-stop and --api.
 */
#include "tools/RunOptions.h"

#include <gtest/gtest.h>

namespace gasmixer {
namespace {

// A complete command line for real hardware: one program file, both ports and both gases. Tests
// append to a copy of it, so only the added words can make a parse differ.
const std::vector<std::string> Full{"p.csv",   "--relay-port", "/dev/pts/4", "--mfc-port", "/dev/pts/3",
                                    "--gas-a", "O2",           "--gas-b",    "Ar"};

TEST(RunOptions, ReadsAFullCommandLineInAnyOrder)
{
    ParsedRunOptions parsed = ParseRunOptions(Full);
    ASSERT_TRUE(parsed.Options) << parsed.Error;
    // Default-constructed, so every field not set here must keep its default for the equality
    // below to hold; SavePath, for one, stays empty in the first parse.
    RunOptions expected;
    expected.ProgramPath = "p.csv";
    expected.RelayPort = "/dev/pts/4";
    expected.MfcPort = "/dev/pts/3";
    expected.GasA = "O2";
    expected.GasB = "Ar";
    EXPECT_EQ(*parsed.Options, expected);

    // Options come in another order with the program file last, both ports share the value "m",
    // and a value with a space stays one word.
    parsed = ParseRunOptions({"--save", "out dir/t.csv", "--gas-b", "N2", "--gas-a", "Air", "--mfc-port", "m",
                              "--relay-port", "m", "prog.txt"});
    ASSERT_TRUE(parsed.Options) << parsed.Error;
    // expected carries over from the first parse, so only the fields that differ are changed.
    expected.ProgramPath = "prog.txt";
    expected.RelayPort = expected.MfcPort = "m";
    expected.GasA = "Air";
    expected.GasB = "N2";
    expected.SavePath = "out dir/t.csv";
    EXPECT_EQ(*parsed.Options, expected);
}

TEST(RunOptions, AReportIsOptionalAndNotForARecovery)
{
    std::vector<std::string> args = Full;
    args.insert(args.end(), {"--report", "run report.pdf"});
    const ParsedRunOptions parsed = ParseRunOptions(args);
    ASSERT_TRUE(parsed.Options) << parsed.Error;
    EXPECT_EQ(parsed.Options->ReportPath, "run report.pdf");
    EXPECT_EQ(ParseRunOptions({"p.csv", "--fake", "--report", "r.pdf"}).Options->ReportPath, "r.pdf");
    // --report as the last word has no value, so the whole parse is refused.
    EXPECT_FALSE(ParseRunOptions({"p.csv", "--fake", "--report"}).Options);
    // A recovery refuses a report even with --save and --recover both valid.
    EXPECT_FALSE(ParseRunOptions({"--save", "t.csv", "--recover", "j.csv", "--report", "r.pdf"}).Options);
}

TEST(RunOptions, TheBubblerPressureIsAnAtmosphereUnlessGiven)
{
    // Without --pressure-hpa the value is one standard atmosphere, 1013.25 hPa.
    EXPECT_EQ(ParseRunOptions(Full).Options->BubblerPressureHpa, 1013.25);
    std::vector<std::string> args = Full;
    args.insert(args.end(), {"--pressure-hpa", "920.5"});
    const ParsedRunOptions parsed = ParseRunOptions(args);
    ASSERT_TRUE(parsed.Options) << parsed.Error;
    EXPECT_EQ(parsed.Options->BubblerPressureHpa, 920.5);
    // Each bad value replaces the 920.5 at the end of args. Zero, a negative, a unit suffix, a
    // decimal comma and nan are all refused with one message that quotes the rejected text.
    for (const char* bad : {"0", "-920", "920 hPa", "920,5", "nan"}) {
        args.back() = bad;
        const ParsedRunOptions refused = ParseRunOptions(args);
        EXPECT_FALSE(refused.Options) << bad;
        EXPECT_EQ(refused.Error, std::string("--pressure-hpa expects a pressure in hPa above 0, got '") + bad + "'");
    }
}

TEST(RunOptions, RecoverTakesAJournalAndANewFile)
{
    // A recovery needs no program file and no ports, only the journal and the new file given by
    // --save.
    const ParsedRunOptions parsed = ParseRunOptions({"--save", "t.csv", "--recover", "journal 1.csv"});
    ASSERT_TRUE(parsed.Options) << parsed.Error;
    EXPECT_EQ(parsed.Options->RecoverPath, "journal 1.csv");
    EXPECT_EQ(parsed.Options->SavePath, "t.csv");
}

TEST(RunOptions, MakeSafeTakesBothPortsAndLineLostStopItsSeconds)
{
    const ParsedRunOptions safe = ParseRunOptions({"--make-safe", "--relay-port", "r", "--mfc-port", "m"});
    ASSERT_TRUE(safe.Options) << safe.Error;
    EXPECT_TRUE(safe.Options->MakeSafe);
    EXPECT_EQ(safe.Options->RelayPort, "r");
    // Without --line-lost-stop, LineLostStopSeconds gives 30.
    EXPECT_EQ(LineLostStopSeconds(*safe.Options), 30) << "the default";
    // 0 is accepted and read back as 0, the low end of the 0 to 86400 range refused outside it
    // below.
    const ParsedRunOptions never = ParseRunOptions({"p.csv", "--fake", "--line-lost-stop", "0"});
    ASSERT_TRUE(never.Options) << never.Error;
    EXPECT_EQ(LineLostStopSeconds(*never.Options), 0);
}

TEST(RunOptions, FakeNeedsNoPortsNorGases)
{
    // The order of --fake and the program file does not matter, and gases may be named if they are
    // O2 and N2, as the refused cases below require.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"p.csv", "--fake"},
                                                 {"--fake", "p.csv", "--gas-a", "O2", "--gas-b", "N2"}}) {
        const ParsedRunOptions parsed = ParseRunOptions(args);
        ASSERT_TRUE(parsed.Options) << parsed.Error;
        EXPECT_TRUE(parsed.Options->Fake);
    }
    // --help is accepted even beside an unknown option, which would otherwise be refused.
    EXPECT_TRUE(ParseRunOptions({"--help", "--bogus"}).Options->Help);
}

TEST(RunOptions, ApiIsOptionalAndTakesAnAddressAndPort)
{
    // Api is empty when --api is not given.
    EXPECT_EQ(ParseRunOptions(Full).Options->Api, "");
    std::vector<std::string> args = Full;
    args.insert(args.end(), {"--api", "0.0.0.0:8470"});
    EXPECT_EQ(ParseRunOptions(args).Options->Api, "0.0.0.0:8470");
}

TEST(RunOptions, RefusesWhatItCannotFollow)
{
    // Each case built with this differs from a valid command line only by the extra words.
    const auto with = [](std::vector<std::string> extra) {
        std::vector<std::string> args = Full;
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    };
    // Each case pairs an argument list with the exact Error text it must give, so changing the
    // wording of any message fails this test.
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{}, "no program file given"},
        {with({"q.csv"}), "one program file only"},
        {with({"--verbose"}), "unknown option --verbose"},
        {with({"--gas-a", "H2"}), "--gas-a given twice"},
        {with({"--save"}), "--save needs a value"},
        {{"p.csv", "--relay-port", "--mfc-port", "m", "--gas-a", "O2", "--gas-b", "Ar"}, "--relay-port needs a value"},
        {{"p.csv", "--relay-port", "", "--mfc-port", "m", "--gas-a", "O2", "--gas-b", "Ar"},
         "--relay-port needs a value"},
        {{"p.csv", "--relay-port", "r", "--gas-a", "O2", "--gas-b", "Ar"}, "--mfc-port is needed (or --fake)"},
        {{"p.csv", "--relay-port", "r", "--mfc-port", "m", "--gas-b", "Ar"}, "--gas-a is needed (or --fake)"},
        {{"p.csv", "--fake", "--mfc-port", "m"}, "--fake takes no ports"},
        {{"p.csv", "--fake", "--gas-a", "H2"}, "--fake runs O2 as gas A in N2 as gas B"},
        {{"--recover", "j.csv"}, "--recover needs --save FILE"},
        {{"--recover", "j.csv", "--save", "t.csv", "p.csv"}, "--recover takes --save FILE only"},
        {{"--recover", "j.csv", "--save", "t.csv", "--fake"}, "--recover takes --save FILE only"},
        {{"--recover", "j.csv", "--save", "t.csv", "--mfc-port", "m"}, "--recover takes --save FILE only"},
        {{"--recover", "j.csv", "--save", "t.csv", "--make-safe"}, "--recover takes --save FILE only"},
        {{"--make-safe", "--relay-port", "r"}, "--make-safe takes --relay-port PORT --mfc-port PORT only"},
        {{"--make-safe", "--relay-port", "r", "--mfc-port", "m", "p.csv"},
         "--make-safe takes --relay-port PORT --mfc-port PORT only"},
        {{"--make-safe", "--fake"}, "--make-safe takes --relay-port PORT --mfc-port PORT only"},
        {with({"--line-lost-stop", "-1"}), "--line-lost-stop takes whole seconds from 0 to 86400"},
        {with({"--line-lost-stop", "ten"}), "--line-lost-stop takes whole seconds from 0 to 86400"},
        {with({"--line-lost-stop", "86401"}), "--line-lost-stop takes whole seconds from 0 to 86400"},
        {with({"--api", "0"}), "--api takes [ADDRESS:]PORT, a port from 1 to 65535, got '0'"},
        {with({"--api", "lab:8470"}), "--api takes [ADDRESS:]PORT, a port from 1 to 65535, got 'lab:8470'"},
    };
    for (const auto& c : cases) {
        const ParsedRunOptions parsed = ParseRunOptions(c.args);
        // The expected message is printed if Options is set when it should not be.
        EXPECT_FALSE(parsed.Options) << c.error;
        EXPECT_EQ(parsed.Error, c.error);
    }
}

}  // namespace
}  // namespace gasmixer
