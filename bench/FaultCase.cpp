/*
 * Lists the simulated instrument faults the benches inject and what the mixer should show for
 * each. Each case pairs a place with a fault setting. Inject applies a case to the in-process
 * instruments, and ClearFaults takes every fault off again. LosesLine, AnsweredBy and StopsFor
 * check the mixer's alarm and stop lines against the case's place.
 */
#include "bench/FaultCase.h"

#include <chrono>

namespace gasmixer::bench {
namespace {

using sim::FaultKind;

// Far past the ports' wait for a reply.
constexpr std::chrono::milliseconds LateReply{1000};

}  // namespace

bool FaultCase::LosesLine() const
{
    // Only silent, delayed, garbage and vanish faults on a whole line count as losing it; NoFlow,
    // Refuse and single-controller places give false.
    switch (Setting.kind) {
    case FaultKind::Silent:
    case FaultKind::Delayed:
    case FaultKind::Garbage:
    case FaultKind::Vanish:
        return Place == FaultPlace::MfcLine || Place == FaultPlace::RelayBoard;
    default:
        return false;
    }
}

bool FaultCase::AnsweredBy(const std::string& alarmLine) const
{
    const auto startsWith = [&](const char* prefix) { return alarmLine.starts_with(prefix); };
    // On the relay board either its not-answering alarm or an unconfirmed-valves line counts as an
    // answer; any other place needs the MFC line's equivalents.
    if (OnRelayBoard()) return startsWith("Relay board not answering") || startsWith("Not confirmed: valves");
    return startsWith("MFC line not answering") || startsWith("Not confirmed: MFC");
}

bool FaultCase::StopsFor(const std::string& stopLine) const
{
    // A case that keeps its line never expects a stop line.
    return LosesLine() &&
           stopLine.starts_with(OnRelayBoard() ? "Stopped: Relay board not answering" : "Stopped: MFC line not answering");
}

void FaultCase::Inject(sim::InProcessInstruments& instruments, sim::TimePoint now) const
{
    switch (Place) {
    case FaultPlace::MfcLine:
        // Both controllers: the line as a whole says nothing useful.
        instruments.Mfc(1).SetFault(Setting, now);
        instruments.Mfc(2).SetFault(Setting, now);
        break;
    case FaultPlace::Mfc1: instruments.Mfc(1).SetFault(Setting, now); break;
    case FaultPlace::Mfc2: instruments.Mfc(2).SetFault(Setting, now); break;
    // The relay board takes its setting through Faults() without a time, unlike the controllers.
    case FaultPlace::RelayBoard: instruments.RelayBoard().Faults().Set(Setting); break;
    }
}

const std::vector<FaultCase>& FaultCatalogue()
{
    // The static local is built once, on the first call, and every call returns the same vector.
    static const std::vector<FaultCase> catalogue = [] {
        std::vector<FaultCase> cases;
        const std::pair<FaultPlace, const char*> lines[] = {{FaultPlace::MfcLine, "MFC line"},
                                                            {FaultPlace::RelayBoard, "relay board"}};
        // Four cases for each of the two whole lines plus three single-place cases make eleven
        // entries.
        for (const auto& [place, name] : lines) {
            const std::string line(name);
            cases.push_back({line + " silent", place, {FaultKind::Silent}});
            // The case name carries the delay, for example "MFC line delayed 1000 ms".
            cases.push_back({line + " delayed " + std::to_string(LateReply.count()) + " ms", place,
                             {FaultKind::Delayed, LateReply}});
            cases.push_back({line + " garbage", place, {FaultKind::Garbage}});
            cases.push_back({line + " vanish", place, {FaultKind::Vanish}});
        }
        cases.push_back({"MFC 1 noflow", FaultPlace::Mfc1, {FaultKind::NoFlow}});
        cases.push_back({"MFC 2 noflow", FaultPlace::Mfc2, {FaultKind::NoFlow}});
        cases.push_back({"relay board refuse", FaultPlace::RelayBoard, {FaultKind::Refuse}});
        return cases;
    }();
    return catalogue;
}

void ClearFaults(sim::InProcessInstruments& instruments, sim::TimePoint now)
{
    // Both controllers and the relay board are given a default setting, then lines dropped by a
    // vanish fault are reconnected.
    instruments.Mfc(1).SetFault({}, now);
    instruments.Mfc(2).SetFault({}, now);
    instruments.RelayBoard().Faults().Set({});
    instruments.ReconnectVanishedLines();
}

}  // namespace gasmixer::bench
