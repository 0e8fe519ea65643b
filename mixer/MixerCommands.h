#pragma once

#include "humidity/BubblerWater.h"
#include "mixer/MixerSnapshot.h"
#include "mixing/MixturePlanner.h"
#include "mixing/PlanAim.h"
#include "program/MixtureProgram.h"
#include "program/ProgramPlanCheck.h"
#include "records/EquipmentRecord.h"

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace gasmixer {

// A mixture as the operator asks for it: gas A and water in ppm, and the gas
// B limit when it changes with the mixture.
struct MixtureRequest {
    int GasAPpm = 0;
    int H2OPpm = 0;
    std::optional<double> GasBLimit;
};

// What a front-end asks of the mixer: the operator's buttons, the set-up's
// choices, the fields a run reads and the answers to the mixer's questions.
// Each is posted, and runs on the mixer's thread between ticks. `From` names
// a sender other than the window ("Remote 127.0.0.1"): the Debug tab gets a
// line saying who sent what.
namespace command {

struct Stop {
    std::string From{};
};
struct Flush {
    std::string From{};
};
struct Bypass {
    std::string From{};
};
// "Apply Mixture". One from another sender is dropped without a plan, and
// the window's fields show what it applied, as for a program's step.
struct Apply {
    MixtureRequest Request;
    std::string From{};
};
// "Add to counter": the automatic stop moves by the counter's hours.
struct AddHours {};
// The fields a run reads.
struct Settings {
    int StoreIntervalMinutes = 1;
    double CounterHours = 24.0;
    int LineLostStopS = 0;  // 0: a lost line never stops the mixture
    std::string AutosavePrefix = "Filename";
    double BubblerPressureHpa = StandardPressureHpa;
    TPlanAim Aim{};
};
struct SetGasBLimit {
    double Value = 0.0;
    double Minimum = 0.0;
    double Maximum = 0.0;
};
// A preview was shown: the table marks it, and saves carry its text.
struct PreviewShown {
    std::string PlanText;
};
// Those ports, validated; a running mixer keeps its own.
struct ValidatePorts {
    std::string RelayPort;
    std::string MfcPort;
};
struct ChooseGas {
    int Address = 1;
    std::string Gas;
    bool Imaginary = false;  // the fake ports' mixer, as the window's lists show it
};
struct ForgetGases {};
struct ReadWater {
    bool ForEdit = false;  // asked for by a change of the ppm fields
};
// Earlier runs that ended without closing the mixer or saving the table.
struct LookAfterEarlierRuns {};
struct MakeEquipmentSafe {
    OpenEquipment Equipment;
};
struct ForgetUnclosedEquipment {
    OpenEquipment Equipment;
};
struct Save {
    std::string Path;
};
struct RecoverRun {
    std::string JournalPath;
    std::string SavePath;
};
struct DeclineRun {
    std::string JournalPath;
};
// A refusal is told as told::ProgramRefused, or answered when a reply waits.
struct StartProgram {
    MixtureProgram Program;
    std::string From{};
};
struct StopProgram {
    std::string From{};
};
struct Close {};

}  // namespace command

using MixerCommand =
    std::variant<command::Stop, command::Flush, command::Bypass, command::Apply, command::AddHours, command::Settings,
                 command::SetGasBLimit, command::PreviewShown, command::ValidatePorts, command::ChooseGas,
                 command::ForgetGases, command::ReadWater, command::LookAfterEarlierRuns, command::MakeEquipmentSafe,
                 command::ForgetUnclosedEquipment, command::Save, command::RecoverRun, command::DeclineRun,
                 command::StartProgram, command::StopProgram, command::Close>;

// What a command left, for a sender that waits for its answer.
struct CommandResult {
    MixerSnapshot After;
    // Apply from another sender: what it was planned with; nothing was
    // applied when the plan is not defined.
    std::optional<PlanInput> Input;
    PlanResult Plan;
    // StartProgram: why it did not start, or the program's line once it did.
    std::vector<StepProblem> Refusal;
    std::string ProgramStatus;
    // The command failed with this; its answer says so.
    std::optional<std::string> Failure;
};
using CommandReply = std::function<void(const CommandResult&)>;

// The commands that make the mixer safe: the tick in hand cuts its waits short.
inline bool IsUrgent(const MixerCommand& command)
{
    return std::holds_alternative<command::Stop>(command) || std::holds_alternative<command::Close>(command);
}

}  // namespace gasmixer
