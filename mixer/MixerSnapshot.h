#pragma once

#include "common/DateTime.h"
#include "gasdata/FlowInfo.h"
#include "gasdata/MolarMasses.h"
#include "humidity/EnhancementFactor.h"
#include "mixer/GasBLimit.h"
#include "mixer/MixerAlarms.h"
#include "mixer/MixerState.h"
#include "mixer/Totalizer.h"
#include "mixing/PlanAim.h"
#include "program/ProgramPlanCheck.h"
#include "program/ProgramSequencer.h"
#include "records/EquipmentRecord.h"
#include "records/RecordRow.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gasmixer {

// The state of a run, as the mixer keeps it and as everyone who reads the
// mixer sees it: one set of fields for both.
struct TRunState {
    TMixerState Mode = TMixerState::Unknown;
    TDateTime StopDeadline = 0.0;  // the wall clock's, as the caption shows it
    std::string MixingMethod;
    double WettingFraction = 0.0;
    TFlowInfo FlowInfoA;
    TFlowInfo FlowInfoB;
    std::string GasA;  // the chosen list entries; empty when none
    std::string GasB;
    double PH2O = 0.0;  // atm, at the bubbler's last reading
    double BubblerPressureHpa = StandardPressureHpa;
    TPlanAim Aim;  // what the plans aim with; the records count the water at its saturation

    // The run as the tick drives it.
    bool MethodStarted = false;
    std::array<std::uint8_t, 6> ValveState{};  // V1..V6, 1 = open
    double MaxFlowB = 0.0;
    TCompound CompoundA;
    TCompound CompoundB;
    TCompound CompoundH2O;
    double RequiredFlowA = 0.0;
    double RequiredFlowB = 0.0;
    std::int32_t PulseCount = 0;
    bool SetpointASent = false;
    bool SetpointBSent = false;
    double PulseExtraA = 1.0;
    double PulseExtraB = 1.0;
    TTotalizer TotalizerA;
    TTotalizer TotalizerB;
    double WetTimeOccurred = 0.0;  // s
    // Monotonic days; none before the first, so the first is due at once.
    std::optional<double> LastStoreTime;
    std::optional<double> LastAutosaveTime;
    std::uint64_t TickCount = 0;
    double LastTickSeconds = 0.0;  // how long the last tick took
    std::array<double, 2> SetpointSent{};  // g/min, MFC 1 and MFC 2, as last sent
    std::optional<double> WaterTemperature;  // ºC, the bubbler's last reading

    // What the window's fields set.
    double CounterHours = 24.0;
    double GasBLimit = 0.4;
    double GasBLimitMin = 0.0;
    double GasBLimitMax = 2.0;
    std::string PlanText;

    // The validated equipment: the shut-down reaches only what answered.
    bool RelayBoardOK = false;
    bool MFCOK = false;
    std::string MfcPort;

    TBubbler Bubbler() const { return BubblerFor(CompoundB, PH2O, BubblerPressureHpa, Aim.Saturation); }
};

// The mixer as whoever shows or drives it reads it: the window, the program
// runner, a remote client, tests. Sent after every command and tick.
struct MixerSnapshot : TRunState {
    bool UncappedWater = false;  // the relay board is the fake port: no bubbler caps the water
    // The alarms standing now: the equipment's (commands not confirmed, lines
    // not answering) first, then the gases delivered short.
    std::vector<StandingAlarm> Alarms;
    int RecordRows = 0;  // the table's rows, its caption row counted
    std::string RelayPort;
};

// Where the program runner stands, for the Program tab.
struct ProgramRunStatus {
    bool Running = false;
    int ActiveStep = -1;  // the running or held step; -1 for none
    std::string Text;
    TDateTime StartedAt = 0.0;    // wall clock, of the program that runs or ran last
    double ElapsedMinutes = 0.0;  // how far it got, in whole seconds

    friend bool operator==(const ProgramRunStatus&, const ProgramRunStatus&) = default;
};

// A run that ended without its table saved, as its journal holds it.
struct UnsavedRun {
    std::string JournalPath;
    std::string Started;  // "yyyy-mm-dd hh:mm"
    int Rows = 0;
};

// An alarm of the equipment rose or ended: a command its reply did not
// confirm, a line that does not answer.
struct MixerAlarm {
    AlarmKind Kind = AlarmKind::CommandUnconfirmed;
    std::string Line;  // "Not confirmed: valves closed (relay board does not answer)", "MFC line answers again"
    bool Standing = false;
    TDateTime Time = 0.0;  // the wall clock's
};

// How the shut-down left the equipment: what could not be confirmed safe
// within its time; empty when everything validated was.
struct CloseOutcome {
    std::vector<std::string> Unconfirmed;
    bool Safe() const { return Unconfirmed.empty(); }
    // "valves closed (relay board does not answer), MFC 1 setpoint 0"
    std::string What() const
    {
        std::string what;
        for (const std::string& item : Unconfirmed) what += (what.empty() ? "" : ", ") + item;
        return what;
    }
    // What the operator is told of an unsafe one.
    std::string Warning() const
    {
        return "The mixer could not be confirmed safe: " + What() + ". Close the gas supplies by hand.";
    }
};

// A gas's delivery fell short of its plan, or recovered. An alarm that ends
// because the mixture stopped has no line.
struct DeliveryAlarm {
    char Gas = 'A';
    bool Short = false;
    std::string Line;
    TDateTime Time = 0.0;  // the wall clock's
};

}  // namespace gasmixer
