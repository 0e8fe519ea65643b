/*
 * Parses the gasmixer-run command line into RunOptions and holds its usage text. ParseRunOptions
 * walks the arguments once, filling string fields through a table of valued options. It then
 * checks the combination by mode in a fixed order: recover, make-safe, fake, and finally a real
 * run that needs every required option. --pressure-hpa is converted to a number during parsing.
 * --line-lost-stop stays as text, and LineLostStopSeconds converts it on demand. Errors come back
 * as a message with no options.
 */
#include "tools/RunOptions.h"

#include "remote/ListenAddress.h"

#include <charconv>
#include <cmath>
#include <utility>

namespace gasmixer {

// Printed on --help and after every parse error. The modes and options listed here mirror the
// checks in ParseRunOptions.
const char* const RunUsage =
    "Usage: gasmixer-run PROGRAM --relay-port PORT --mfc-port PORT --gas-a NAME --gas-b NAME [--save FILE] [--report FILE.pdf]\n"
    "  or:  gasmixer-run PROGRAM --fake [--save FILE] [--report FILE.pdf]\n"
    "  or:  gasmixer-run --recover JOURNAL --save FILE\n"
    "  or:  gasmixer-run --make-safe --relay-port PORT --mfc-port PORT\n"
    "Runs a mixture program on the mixer without a display: validates the relay\n"
    "board and the flow controllers, chooses the gases, runs the program, prints\n"
    "one line per step and per stored row, and saves the table at the end.\n"
    "\n"
    "  --relay-port PORT  serial port of the relay board (solenoid control): a name\n"
    "                     under /dev (ttyUSB0) or a path (/dev/serial/by-id/...)\n"
    "  --mfc-port PORT    serial port of the MFC line, likewise\n"
    "  --gas-a NAME       gas A as the Setup tab lists it (O2, 5%H2,95%Ar, H2, Air, Air2, Air3)\n"
    "  --gas-b NAME       gas B as the Setup tab lists it (Ar, N2, H2, H2O)\n"
    "  --save FILE        where the table goes at the end (default: yyyy-mm-dd hh_mm.csv);\n"
    "                     autosaves go beside it\n"
    "  --report FILE.pdf  also write the run report: set-up, plans, the produced mixture\n"
    "                     with its uncertainty, the plot and the alarms\n"
    "  --pressure-hpa HPA absolute pressure in the bubbler, hPa: the room's pressure plus\n"
    "                     the water head and the back-pressure of what follows it\n"
    "                     (default 1013.25, which counts as not measured: ± 35 hPa\n"
    "                     in the uncertainty)\n"
    "  --fake             the imaginary mixer of the fake port (O2 in N2), no devices\n"
    "  --line-lost-stop S stop the run when a line has not answered for S seconds\n"
    "                     (default 30; 0 never; an alarm is raised after 3 s)\n"
    "  --api [ADDRESS:]PORT serve the remote access (HTTP API, events, metrics,\n"
    "                     dashboard) during the run, on 127.0.0.1 unless an address\n"
    "                     is given; the tokens and \"Allow control\" are those of the\n"
    "                     settings file (tokens are made there when missing)\n"
    "  --recover JOURNAL  save the table of a run that ended without saving it, from\n"
    "                     its journal (~/.local/state/gasmixer/journal *.csv), as\n"
    "                     that run would have saved it; FILE must not exist\n"
    "  --make-safe        only close every valve and set both flows to 0, each sent\n"
    "                     again until confirmed, for up to 10 s: after a run that\n"
    "                     ended without closing the mixer (a crash, a kill, a power cut)\n"
    "  --help             show this text\n"
    "  --version          show the version\n"
    "\n"
    "Program file:\n"
    "  A header line step;a_ppm;h2o_ppm;b_limit;minutes (optionally ;ramp_step=M\n"
    "  and ;pressure_hpa=HPA, the bubbler pressure while it runs),\n"
    "  then one step a line: mixture;A_PPM;H2O_PPM;B_LIMIT;MINUTES (ppm of gas A\n"
    "  and of water, the gas B limit in g/min or empty to keep it),\n"
    "  ramp;A_PPM;H2O_PPM;B_LIMIT;MINUTES (from the mixture before it, in stairs\n"
    "  of ramp_step minutes, 1 by default), repeat;N;;; (the steps since the last\n"
    "  repeat, N times in all), flush;;;;MINUTES, bypass;;;;MINUTES, stop;;;;0; a\n"
    "  last line hold;;;; keeps the step before it running. Each step prints a line\n"
    "  ending with its pass and passes, each ramp stair a stair;K;N;A_PPM;H2O_PPM\n"
    "  line. The README describes the whole format.\n"
    "\n"
    "Output:\n"
    "  step;... and stair;... as above, row;TIME;MODE;METHOD;A_PPM;H2O_PPM for\n"
    "  each stored row, alarm;TEXT when an alarm rises or ends (a command the\n"
    "  equipment did not confirm, a line that does not answer, a gas delivered\n"
    "  short), end;TEXT when the program ends, then safe;valves closed, setpoints 0\n"
    "  once the equipment confirmed it, or unsafe;WHAT with what it did not.\n"
    "\n"
    "Signals:\n"
    "  SIGTERM, SIGINT or SIGHUP, from the start on, stops the run at the mixer's\n"
    "  next tick, as closing the window does: valves closed, setpoints 0, the table\n"
    "  saved. Signals during the shut-down are noted and ignored.\n"
    "\n"
    "Exit status:\n"
    "  0 when the program ended or a signal stopped it; 1 when the set-up fails,\n"
    "  the journal cannot be read or the table cannot be saved; 2 on bad input;\n"
    "  3 when the equipment could not be confirmed safe at the end (close the gas\n"
    "  supplies by hand), or when a lost line stopped the run.\n"
    "\n"
    "Files:\n"
    "  The table (--save FILE); in Dilution an hourly autosave beside it; a\n"
    "  journal of every stored row in ~/.local/state/gasmixer (or\n"
    "  $XDG_STATE_HOME/gasmixer), kept 30 days. The remote access's tokens are in\n"
    "  ~/.config/gasmixer/gasmixer.conf (or $XDG_CONFIG_HOME/gasmixer/gasmixer.conf).\n"
    "\n"
    "Examples:\n"
    "  gasmixer-run steps.csv --relay-port ttyUSB1 --mfc-port ttyUSB0 --gas-a O2 --gas-b N2 --save o2.csv\n";

// An absent option gives the default. from_chars must consume the whole text, so "30s", " 30" and
// "+30" all give -1. "-5" parses but fails the range, so it also gives -1, while "90" gives 90.
int LineLostStopSeconds(const RunOptions& options)
{
    if (options.LineLostStop.empty()) return DefaultLineLostStopS;
    int seconds = -1;
    const char* end = options.LineLostStop.data() + options.LineLostStop.size();
    const auto [stop, error] = std::from_chars(options.LineLostStop.data(), end, seconds);
    return error == std::errc() && stop == end && seconds >= 0 && seconds <= 86400 ? seconds : -1;
}

namespace {

// A positive pressure, written whole as a C-locale decimal.
bool ParsePressureHpa(const std::string& text, double& hPa)
{
    // Leading spaces and '+' are not accepted, and the whole text must be consumed. "inf" and
    // "nan" parse but fail isfinite, and 0 or a negative value fails the last test. hPa may
    // already be written when false is returned, e.g. 1013 for "1013x".
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, hPa);
    return ec == std::errc{} && ptr == end && std::isfinite(hPa) && hPa > 0;
}

}  // namespace

ParsedRunOptions ParseRunOptions(const std::vector<std::string>& args)
{
    // Every error path returns empty Options together with the reason.
    const auto fail = [](std::string why) { return ParsedRunOptions{std::nullopt, std::move(why)}; };
    RunOptions o;
    // Records which of the two port options were given, for the make-safe and fake checks.
    bool havePort[2] = {false, false};
    std::vector<std::string> positional;
    // --pressure-hpa is collected as text and converted only after the loop, so its error message
    // can quote it.
    std::string pressure;
    // Maps each option that takes a value to the field it fills. Later checks test whether an
    // option was given by comparing these field pointers, not names.
    const std::pair<const char*, std::string*> valued[] = {
        {"--relay-port", &o.RelayPort}, {"--mfc-port", &o.MfcPort}, {"--gas-a", &o.GasA},
        {"--gas-b", &o.GasB},           {"--save", &o.SavePath},    {"--recover", &o.RecoverPath},
        {"--report", &o.ReportPath},    {"--line-lost-stop", &o.LineLostStop}, {"--pressure-hpa", &pressure},
        {"--api", &o.Api}};
    // Names of the valued options already given. They are used to detect duplicates, and their
    // count tells how many valued options a mode received.
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // --help and --version return at once, so the arguments after them, even malformed ones,
        // are never checked.
        if (arg == "--help") {
            o.Help = true;
            return {o, {}};
        }
        if (arg == "--version") {
            o.Version = true;
            return {o, {}};
        }
        if (arg == "--fake") {
            o.Fake = true;
            continue;
        }
        if (arg == "--make-safe") {
            o.MakeSafe = true;
            continue;
        }
        // Anything not starting with "--" is positional, a lone "-" included; only their count is
        // checked, after the loop.
        if (!arg.starts_with("--")) {
            positional.push_back(arg);
            continue;
        }
        std::string* target = nullptr;
        // Only an exact match counts, so "--save=FILE" is an unknown option.
        for (const auto& [name, field] : valued) {
            if (arg == name) target = field;
        }
        if (!target) return fail("unknown option " + arg);
        for (const std::string& name : seen) {
            if (name == arg) return fail(arg + " given twice");
        }
        seen.push_back(arg);
        // A value may be neither empty nor start with "--". So "--save --fake" fails as a missing
        // value rather than saving to "--fake".
        if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1].starts_with("--"))
            return fail(arg + " needs a value");
        *target = args[++i];
        if (target == &o.RelayPort) havePort[0] = true;
        if (target == &o.MfcPort) havePort[1] = true;
    }
    // A malformed pressure is rejected in every mode, before any mode is chosen.
    if (!pressure.empty() && !ParsePressureHpa(pressure, o.BubblerPressureHpa))
        return fail("--pressure-hpa expects a pressure in hPa above 0, got '" + pressure + "'");
    // Recover mode needs exactly --recover and --save. seen.size() != 2 means some other valued
    // option came too. A program file, --fake or --make-safe is refused as well.
    if (!o.RecoverPath.empty()) {
        if (o.SavePath.empty()) return fail("--recover needs --save FILE");
        if (!positional.empty() || o.Fake || o.MakeSafe || seen.size() != 2)
            return fail("--recover takes --save FILE only");
        return {o, {}};
    }
    // Checked before the make-safe and fake branches, so these two options are validated in those
    // modes too. In make-safe they are then refused anyway through the count of seen.
    if (!o.Api.empty() && !ParseListenAddress(o.Api))
        return fail("--api takes [ADDRESS:]PORT, a port from 1 to 65535, got '" + o.Api + "'");
    if (!o.LineLostStop.empty() && LineLostStopSeconds(o) < 0)
        return fail("--line-lost-stop takes whole seconds from 0 to 86400");
    // Make-safe needs both ports and nothing else. Any further valued option raises seen.size()
    // above 2.
    if (o.MakeSafe) {
        if (!positional.empty() || o.Fake || seen.size() != 2 || !havePort[0] || !havePort[1])
            return fail("--make-safe takes --relay-port PORT --mfc-port PORT only");
        return {o, {}};
    }
    // From here on, exactly one program file is required, since recover and make-safe have already
    // returned.
    if (positional.size() != 1)
        return fail(positional.empty() ? "no program file given" : "one program file only");
    o.ProgramPath = positional.front();
    // Fake runs the imaginary mixer, so ports are refused. Gases may be left empty or name its
    // own, O2 and N2; --save and --report stay allowed.
    if (o.Fake) {
        if (havePort[0] || havePort[1]) return fail("--fake takes no ports");
        if ((!o.GasA.empty() && o.GasA != "O2") || (!o.GasB.empty() && o.GasB != "N2"))
            return fail("--fake runs O2 as gas A in N2 as gas B");
        return {o, {}};
    }
    // A real run needs every valued option not marked optional, which leaves the two ports and
    // both gases. The message names the first missing one in table order, e.g. --relay-port before
    // --gas-a.
    for (const auto& [name, field] : valued) {
        const bool optional = field == &o.SavePath || field == &o.RecoverPath || field == &o.ReportPath ||
                              field == &o.LineLostStop || field == &pressure || field == &o.Api;
        if (!optional && field->empty()) return fail(std::string(name) + " is needed (or --fake)");
    }
    return {o, {}};
}

}  // namespace gasmixer
