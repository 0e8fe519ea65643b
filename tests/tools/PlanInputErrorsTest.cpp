/*
 * Checks that gasmixer-plan, started through RunPlan, refuses each unusable command line with exit
 * status 2, no standard output and exactly one stderr line made of "gasmixer-plan: " and the
 * expected message. Each BadInput case is appended to a valid gas pair, or replaces the whole
 * argument list when replaceBase is set. One parameterised test serves every case. The cases come
 * in groups by what is wrong: gas names, ppm fractions, other numbers, controller specs and the
 * shape of the command line itself.
 */
#include "PlanProcess.h"

#include <gtest/gtest.h>

#include <string>

namespace gasmixer {
namespace {

using test::PlanRun;
using test::RunPlan;

// One refused command line and the exact message expected for it.
struct BadInput {
    QStringList extra;  // after a valid --gas-a O2 --gas-b Ar, unless replacing it
    std::string error;  // the one line after "gasmixer-plan: "
    // When true, extra is the whole argument list, so a case can change or omit the gases.
    bool replaceBase = false;
};

class PlanBadInput : public testing::TestWithParam<BadInput> {};

// Every unusable command line is refused with status 2 and one line that
// names what is wrong; nothing is planned from a value the user did not mean.
TEST_P(PlanBadInput, RefusedWithOneLine)
{
    const BadInput& c = GetParam();
    // For example, {"--a-ppm", "15x"} runs as --gas-a O2 --gas-b Ar --a-ppm 15x.
    const QStringList args = c.replaceBase ? c.extra : QStringList{"--gas-a", "O2", "--gas-b", "Ar"} + c.extra;
    const PlanRun run = RunPlan(args);
    // The joined arguments label any failure below.
    SCOPED_TRACE(args.join(' ').toStdString());
    // A crash fails here instead of showing up only as a wrong status.
    EXPECT_FALSE(run.crashed);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    // The whole stderr must match, so a second line or a missing newline fails too.
    EXPECT_EQ(run.err, "gasmixer-plan: " + c.error + "\n");
}

// Tail of the unknown-gas message; the gas name, as typed, sits just before the quote that opens
// it.
const std::string NotFound = "' It is not recommended to continue the program before the problem is fixed";

// Names are matched as given: Xe is not found, lower-case "ar" does not match Ar, and an empty
// name leaves an empty quote.
INSTANTIATE_TEST_SUITE_P(
    Gases, PlanBadInput,
    testing::Values(
        BadInput{{"--gas-a", "Xe", "--gas-b", "Ar", "--a-ppm", "1"},
                 "Molar mass could not be found for search item 'Xe" + NotFound, true},
        BadInput{{"--gas-a", "O2", "--gas-b", "ar", "--a-ppm", "1"},
                 "Molar mass could not be found for search item 'ar" + NotFound, true},
        BadInput{{"--gas-a", "", "--gas-b", "Ar", "--a-ppm", "1"},
                 "Molar mass could not be found for search item '" + NotFound, true}));

// A leading plus, a space, a decimal point, trailing letters, an empty value or an overlong number
// all get the format message, while -1 parses and fails the range of 0 to 1000000. In the last two
// cases, 600000 + 500000 = 1100000 ppm, which leaves 1000000 − 1100000 = −100000 for gas B; that
// mix is refused with --fake and with --ph2o alike.
INSTANTIATE_TEST_SUITE_P(
    Fractions, PlanBadInput,
    testing::Values(BadInput{{"--a-ppm", "15x"}, "--a-ppm expects a whole number of ppm, got '15x'"},
                    BadInput{{"--a-ppm", "1.5"}, "--a-ppm expects a whole number of ppm, got '1.5'"},
                    BadInput{{"--a-ppm", " 15"}, "--a-ppm expects a whole number of ppm, got ' 15'"},
                    BadInput{{"--a-ppm", "+15"}, "--a-ppm expects a whole number of ppm, got '+15'"},
                    BadInput{{"--a-ppm", ""}, "--a-ppm expects a whole number of ppm, got ''"},
                    BadInput{{"--a-ppm", "99999999999"},
                             "--a-ppm expects a whole number of ppm, got '99999999999'"},
                    BadInput{{"--a-ppm", "-1"}, "--a-ppm must lie between 0 and 1000000 ppm, got '-1'"},
                    BadInput{{"--a-ppm", "1000001"}, "--a-ppm must lie between 0 and 1000000 ppm, got '1000001'"},
                    BadInput{{"--a-ppm", "1", "--h2o-ppm", "2000000"},
                             "--h2o-ppm must lie between 0 and 1000000 ppm, got '2000000'"},
                    BadInput{{"--a-ppm", "600000", "--h2o-ppm", "500000", "--fake"},
                             "--a-ppm 600000 and --h2o-ppm 500000 leave -100000 ppm for gas B"},
                    BadInput{{"--a-ppm", "600000", "--h2o-ppm", "500000", "--ph2o", "2"},
                             "--a-ppm 600000 and --h2o-ppm 500000 leave -100000 ppm for gas B"}));

// A comma, trailing text, nan, inf and an overflowing "1e999" all get the format message. Values
// that parse are then range-checked, so a negative vapour pressure, a pressure of 0 or below, and
// a B limit outside controller B's range each get their own message.
INSTANTIATE_TEST_SUITE_P(
    Numbers, PlanBadInput,
    testing::Values(
        BadInput{{"--a-ppm", "1", "--ph2o", "0.02x"}, "--ph2o expects a vapour pressure in atm, got '0.02x'"},
        BadInput{{"--a-ppm", "1", "--ph2o", "0,023"}, "--ph2o expects a vapour pressure in atm, got '0,023'"},
        BadInput{{"--a-ppm", "1", "--ph2o", "nan"}, "--ph2o expects a vapour pressure in atm, got 'nan'"},
        BadInput{{"--a-ppm", "1", "--ph2o", "inf"}, "--ph2o expects a vapour pressure in atm, got 'inf'"},
        BadInput{{"--a-ppm", "1", "--ph2o", "1e999"}, "--ph2o expects a vapour pressure in atm, got '1e999'"},
        BadInput{{"--a-ppm", "1", "--ph2o", "-0.01"}, "--ph2o must not be negative, got '-0.01'"},
        BadInput{{"--a-ppm", "1", "--pressure-hpa", "1013,25"},
                 "--pressure-hpa expects a pressure in hPa, got '1013,25'"},
        BadInput{{"--a-ppm", "1", "--pressure-hpa", "0"}, "--pressure-hpa must be above 0 hPa, got '0'"},
        BadInput{{"--a-ppm", "1", "--pressure-hpa", "-920"}, "--pressure-hpa must be above 0 hPa, got '-920'"},
        BadInput{{"--a-ppm", "1", "--b-limit", "0.5g"}, "--b-limit expects a flow in g/min, got '0.5g'"},
        BadInput{{"--a-ppm", "1", "--b-limit", "0"},
                 "--b-limit must lie between the minimum and the full scale of controller B, got '0'"},
        BadInput{{"--a-ppm", "1", "--b-limit", "1.5"},
                 "--b-limit must lie between the minimum and the full scale of controller B, got '1.5'"},
        // The limit is checked against the controller given later on the line.
        BadInput{{"--a-ppm", "1", "--b-limit", "0.01", "--mfc-b", "2:50"},
                 "--b-limit must lie between the minimum and the full scale of controller B, got '0.01'"}));

// Message for a controller spec that does not parse as a full scale, one colon and a whole
// turn-down ratio.
const std::string ControllerFormat = " expects FULLSCALE:TURNDOWN (g/min and a whole ratio), got ";
// Message for a spec that parses but whose full scale or ratio falls outside the accepted range.
const std::string ControllerRange = " needs a positive full scale and turn-down ratio, got ";

// A missing part, a second colon, a fractional or negative ratio and a nan full scale are format
// errors. Full scales of 0, −1, 1e-50 and 1e39 and a ratio of 0 parse but are refused by the range
// check.
INSTANTIATE_TEST_SUITE_P(
    Controllers, PlanBadInput,
    testing::Values(BadInput{{"--a-ppm", "1", "--mfc-a", "2"}, "--mfc-a" + ControllerFormat + "'2'"},
                    BadInput{{"--a-ppm", "1", "--mfc-a", "2:"}, "--mfc-a" + ControllerFormat + "'2:'"},
                    BadInput{{"--a-ppm", "1", "--mfc-a", ":50"}, "--mfc-a" + ControllerFormat + "':50'"},
                    BadInput{{"--a-ppm", "1", "--mfc-a", "2:50:1"}, "--mfc-a" + ControllerFormat + "'2:50:1'"},
                    BadInput{{"--a-ppm", "1", "--mfc-a", "2:5.5"}, "--mfc-a" + ControllerFormat + "'2:5.5'"},
                    BadInput{{"--a-ppm", "1", "--mfc-b", "2:-5"}, "--mfc-b" + ControllerFormat + "'2:-5'"},
                    BadInput{{"--a-ppm", "1", "--mfc-b", "nan:5"}, "--mfc-b" + ControllerFormat + "'nan:5'"},
                    BadInput{{"--a-ppm", "1", "--mfc-a", "0:50"}, "--mfc-a" + ControllerRange + "'0:50'"},
                    BadInput{{"--a-ppm", "1", "--mfc-a", "-1:50"}, "--mfc-a" + ControllerRange + "'-1:50'"},
                    BadInput{{"--a-ppm", "1", "--mfc-a", "1e-50:50"}, "--mfc-a" + ControllerRange + "'1e-50:50'"},
                    BadInput{{"--a-ppm", "1", "--mfc-b", "1e39:50"}, "--mfc-b" + ControllerRange + "'1e39:50'"},
                    BadInput{{"--a-ppm", "1", "--mfc-b", "2:0"}, "--mfc-b" + ControllerRange + "'2:0'"}));

// The empty case keeps the base gases, so only --a-ppm is reported missing. An option followed by
// another option counts as lacking a value, any option given twice is refused, and anything else,
// including "--a-ppm=1" and a bare word, is unknown.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, PlanBadInput,
    testing::Values(BadInput{{}, "option --a-ppm is required"},
                    BadInput{{"--gas-b", "Ar", "--a-ppm", "1"}, "option --gas-a is required", true},
                    BadInput{{"--a-ppm"}, "option --a-ppm needs a value"},
                    BadInput{{"--a-ppm", "--json"}, "option --a-ppm needs a value"},
                    BadInput{{"--a-ppm", "1", "--mfc-b"}, "option --mfc-b needs a value"},
                    BadInput{{"--a-ppm", "1", "--a-ppm", "2"}, "option --a-ppm is given twice"},
                    BadInput{{"--a-ppm", "1", "--json", "--json"}, "option --json is given twice"},
                    BadInput{{"--a-ppm", "1", "--verbose"}, "unknown option '--verbose' (see --help)"},
                    BadInput{{"--a-ppm=1"}, "unknown option '--a-ppm=1' (see --help)"},
                    BadInput{{"--a-ppm", "1", "extra"}, "unknown option 'extra' (see --help)"}));

}  // namespace
}  // namespace gasmixer
