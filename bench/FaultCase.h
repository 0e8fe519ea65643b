#pragma once

#include "sim/Faults.h"
#include "sim/InProcessInstruments.h"

#include <string>
#include <vector>

namespace gasmixer::bench {

// Where a fault sits: a whole line, or one device on it.
enum class FaultPlace { MfcLine, RelayBoard, Mfc1, Mfc2 };

// One kind of fault the day injects, and what must answer it.
struct FaultCase {
    std::string Name;  // "MFC line silent", "MFC 1 noflow"
    FaultPlace Place = FaultPlace::MfcLine;
    sim::Fault Setting;

    // Nothing useful comes back from the line: the run must stop once it
    // lasts longer than the stop time.
    bool LosesLine() const;
    // A gas's supply: its delivery alarm answers, within the watch's window.
    bool EmptiesSupply() const { return Setting.kind == sim::FaultKind::NoFlow; }
    // Shows only when a valve command is refused.
    bool RefusesCommands() const { return Setting.kind == sim::FaultKind::Refuse; }
    // The gas of a supply fault: 'A' on MFC 1, 'B' on MFC 2.
    char Gas() const { return Place == FaultPlace::Mfc1 ? 'A' : 'B'; }
    // An equipment alarm that names this fault's line or device.
    bool AnsweredBy(const std::string& alarmLine) const;
    // A lost-line stop that names this fault's line.
    bool StopsFor(const std::string& stopLine) const;
    bool OnRelayBoard() const { return Place == FaultPlace::RelayBoard; }

    void Inject(sim::InProcessInstruments& instruments, sim::TimePoint now) const;
};

// Every case the day picks from: each line silent, delayed past its
// time-out, answering garbage and vanishing; each controller delivering
// short; the relay board refusing.
const std::vector<FaultCase>& FaultCatalogue();

// All devices answer again, and a vanished line comes back.
void ClearFaults(sim::InProcessInstruments& instruments, sim::TimePoint now);

}  // namespace gasmixer::bench
