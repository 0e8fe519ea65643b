#pragma once

#include "humidity/BubblerWater.h"

#include <optional>
#include <string>
#include <vector>

namespace gasmixer {

// What gasmixer-run was asked to do.
struct RunOptions {
    std::string ProgramPath;
    std::string RelayPort;
    std::string MfcPort;
    std::string GasA;  // empty with --fake: the imaginary mixer's own
    std::string GasB;
    std::string SavePath;  // empty: named after the time, as the window proposes
    bool Fake = false;
    bool Help = false;
    std::string RecoverPath;  // a journal whose table is saved instead of a run
    std::string ReportPath;   // the run report (PDF); empty: none
    double BubblerPressureHpa = StandardPressureHpa;
    bool Version = false;
    bool MakeSafe = false;  // only the safe state, on the two ports
    std::string LineLostStop;  // seconds a line may be lost before the run stops; empty: 30
    std::string Api;           // [ADDRESS:]PORT of the remote access; empty: none

    friend bool operator==(const RunOptions&, const RunOptions&) = default;
};

struct ParsedRunOptions {
    std::optional<RunOptions> Options;  // nothing on error
    std::string Error;
};

// The command line after the program name. Only checks its form; whether the
// ports answer and the gases exist is the set-up's business.
ParsedRunOptions ParseRunOptions(const std::vector<std::string>& args);

extern const char* const RunUsage;

inline constexpr int DefaultLineLostStopS = 30;
// --line-lost-stop in seconds, the default without it; -1 when it is not a
// whole number from 0 to 86400.
int LineLostStopSeconds(const RunOptions& options);

}  // namespace gasmixer
