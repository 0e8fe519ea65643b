#include "mixer/Mixer.h"
#include "mixer/ProgramRunner.h"

namespace gasmixer {

namespace {

template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};

}  // namespace

void TMixer::Post(MixerCommand command)
{
    const bool urgent = IsUrgent(command);
    Command task = [command = std::move(command)](TMixer& mixer) { mixer.Execute(command); };
    if (urgent) PostUrgent(std::move(task));
    else Post(std::move(task));
}

void TMixer::Execute(const MixerCommand& command)
{
    std::visit(Overloaded{
                   [this](const command::Stop&) { ButtonStopClick(); },
                   [this](const command::Flush&) { ButtonFlushClick(); },
                   [this](const command::Bypass&) { ButtonBypassClick(); },
                   [this](const command::Apply& c) { ButtonDilutionClick(c.Request); },
                   [this](const command::AddHours&) { ButtonAddToCounterClick(); },
                   [this](const command::Settings& c) {
                       SetLineLostStop(c.LineLostStopS);
                       SetStoreInterval(c.StoreIntervalMinutes);
                       SetCounterHours(c.CounterHours);
                       SetAutosavePrefix(c.AutosavePrefix);
                       SetBubblerPressure(c.BubblerPressureHpa);
                       SetPlanAim(c.Aim);
                   },
                   [this](const command::SetGasBLimit& c) { SetGasBLimit(c.Value, c.Minimum, c.Maximum); },
                   [this](const command::PreviewShown& c) { PreviewShown(c.PlanText); },
                   [this](const command::ValidatePorts& c) { ValidatePorts(c.RelayPort, c.MfcPort); },
                   [this](const command::ChooseGas& c) { ChooseGas(c.Address, c.Gas, c.Imaginary); },
                   [this](const command::ForgetGases&) { ForgetGases(); },
                   [this](const command::ReadWater& c) { ReadWaterTemperature(c.ForEdit); },
                   [this](const command::LookAfterEarlierRuns&) {
                       LookAfterUnclosedEquipment();
                       LookAfterJournals();
                   },
                   [this](const command::MakeEquipmentSafe& c) { MakeEquipmentSafe(c.Equipment); },
                   [this](const command::ForgetUnclosedEquipment& c) { ForgetUnclosedEquipment(c.Equipment); },
                   [this](const command::Save& c) { Save(c.Path); },
                   [this](const command::RecoverRun& c) { RecoverRun(c.JournalPath, c.SavePath); },
                   [this](const command::DeclineRun& c) { DeclineRun(c.JournalPath); },
                   [this](const command::StartProgram& c) {
                       const std::vector<StepProblem> problems = Runner().Start(c.Program);
                       if (!problems.empty()) view_.Tell(told::ProgramRefused{problems});
                   },
                   [this](const command::StopProgram&) { Runner().Stop(); },
                   [this](const command::Close&) { Close(); },
               },
               command);
}

}  // namespace gasmixer
