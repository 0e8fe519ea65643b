/*
 * Reads the process arguments before any window exists. AnswerCommandLine scans them in order and
 * returns at the first of --help, --version or a malformed --api, so whichever comes first decides
 * the output and the status. It returns nothing when the window should start, leaving every other
 * argument to Qt. ApiOption is a separate pass that gives the listen address of the first --api.
 */
#include "app/CommandLine.h"

#include "common/Version.h"

namespace gasmixer {
namespace {

// Printed for --help, and after the error line for a malformed --api.
constexpr const char* Usage =
    "Usage: gasmixer [--help] [--version] [--api [ADDRESS:]PORT] [Qt options]\n"
    "The operator window of the gas mixer: validates the relay board and the two\n"
    "mass flow controllers, plans a mixture of gas A in gas B with water, runs the\n"
    "mixer, records what it really produced and saves the table.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "  --api [ADDRESS:]PORT\n"
    "             serve the remote access (HTTP API, events, metrics, dashboard) on\n"
    "             this port, of 127.0.0.1 unless an address is given; the tokens\n"
    "             are in the Setup tab's \"Remote access\" group\n"
    "The options of every Qt application (-platform, -style, ...) are accepted.\n"
    "\n"
    "Signals:\n"
    "  SIGTERM or SIGINT closes the window as its close button does: the mixer is\n"
    "  left with valves closed and setpoints 0.\n"
    "\n"
    "Exit status:\n"
    "  0 after the window is closed; 2 on a malformed --api.\n"
    "\n"
    "Files:\n"
    "  Tables are saved where the operator chooses; in Dilution an hourly autosave\n"
    "  goes into the working folder; every stored row is also journalled in\n"
    "  ~/.local/state/gasmixer (or $XDG_STATE_HOME/gasmixer) and kept 30 days, and\n"
    "  a run that ended without saving its table is offered for saving at the next\n"
    "  start; the last set-up, and the remote access with its tokens, is remembered\n"
    "  in ~/.config/gasmixer/gasmixer.conf (or $XDG_CONFIG_HOME/gasmixer/gasmixer.conf),\n"
    "  made readable by its owner only once it holds the tokens.\n"
    "\n"
    "Examples:\n"
    "  gasmixer-sim & gasmixer\n";

}  // namespace

std::optional<int> AnswerCommandLine(const std::vector<std::string>& args, std::ostream& out)
{
    // Order decides: "--help --api x" prints the usage with status 0, while "--api x --help" with
    // an unparsable x gives status 2.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Malformed means --api is the last argument or ParseListenAddress rejects what follows
        // it.
        if (arg == "--api" && (i + 1 == args.size() || !ParseListenAddress(args[i + 1]))) {
            out << "gasmixer: --api needs [ADDRESS:]PORT, a port from 1 to 65535\n" << Usage;
            return 2;
        }
        if (arg == "--help") {
            out << Usage;
            return 0;
        }
        if (arg == "--version") {
            out << VersionText("gasmixer");
            return 0;
        }
    }
    // Everything else is Qt's (-platform, -style ...).
    return std::nullopt;
}

std::optional<ListenAddress> ApiOption(const std::vector<std::string>& args)
{
    // The bound i + 1 < size skips an --api given last; only the first --api is read and later
    // ones are ignored.
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--api") return ParseListenAddress(args[i + 1]);
    return std::nullopt;
}

}  // namespace gasmixer
