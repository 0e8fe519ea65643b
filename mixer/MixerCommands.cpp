/*
 * Turns each front-end command into a task on the mixer's queue and, when that task runs,
 * dispatches it by its alternative to the matching button handler or setter. Post picks the urgent
 * queue for Stop and Close. The overload with a reply also fills a CommandResult, catching
 * std::exception into Failure and attaching a snapshot taken after the command. Execute is the
 * single dispatch point, and only Apply and StartProgram write into the answer, and only when one
 * is waited for.
 */
#include "mixer/Mixer.h"
#include "mixer/ProgramRunner.h"

namespace gasmixer {

namespace {

// Merges the lambdas below into one callable whose operator() overloads pick the handler for each
// variant alternative; std::visit needs an overload for every alternative or the code does not
// compile.
template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
// Lets Overloaded{...} deduce its base types from the lambdas passed to it.
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

}  // namespace

void TMixer::Post(MixerCommand command)
{
    // Urgency is read before the command is moved into the task, after which the local command is
    // moved from.
    const bool urgent = IsUrgent(command);
    // Without a reply the result pointer is null, so the Apply and StartProgram handlers write
    // nowhere and a refused program is told to the view instead.
    Command task = [command = std::move(command)](TMixer& mixer) { mixer.Execute(command, nullptr); };
    if (urgent) PostUrgent(std::move(task));
    else Post(std::move(task));
}

void TMixer::Post(MixerCommand command, CommandReply reply)
{
    const bool urgent = IsUrgent(command);
    Command task = [command = std::move(command), reply = std::move(reply)](TMixer& mixer) {
        CommandResult result;
        // A failure ends the command, and its sender hears of it.
        try {
            mixer.Execute(command, &result);
        } catch (const std::exception& e) {
            // Only std::exception becomes a Failure; the snapshot and the reply below still follow
            // it.
            result.Failure = e.what();
        }
        // Taken after the command, failed or not, so the sender sees the state it left.
        result.After = mixer.Snapshot();
        reply(result);
    };
    if (urgent) PostUrgent(std::move(task));
    else Post(std::move(task));
}

void TMixer::TellFrom(const std::string& from, const std::string& what)
{
    if (!from.empty()) view_.Tell(told::DevFeedback{from + ": " + what});
}

void TMixer::Execute(const MixerCommand& command, CommandResult* answer)
{
    std::visit(
        Overloaded{
            [this](const command::Stop& c) {
                TellFrom(c.From, "Stop");
                ButtonStopClick();
            },
            [this](const command::Flush& c) {
                TellFrom(c.From, "Flush");
                ButtonFlushClick();
            },
            [this](const command::Bypass& c) {
                TellFrom(c.From, "Bypass");
                ButtonBypassClick();
            },
            [this, answer](const command::Apply& c) {
                // The window's own Apply, with an empty From, skips the plan here and goes
                // straight to ButtonDilutionClick.
                if (c.From.empty()) return ButtonDilutionClick(c.Request);
                const PlanInput input = PlanInputFor(c.Request);
                const PlanResult plan = PlanMixture(input);
                if (answer) {
                    answer->Input = input;
                    answer->Plan = plan;
                }
                // An undefined plan applies nothing, though a waiting sender has already received
                // the input and the plan.
                if (!plan.Defined) return;
                TellFrom(c.From, "Apply Mixture " + std::to_string(c.Request.GasAPpm) + " ppm A" +
                                     (c.Request.H2OPpm > 0 ? ", " + std::to_string(c.Request.H2OPpm) + " ppm H2O"
                                                           : std::string{}));
                // The gas A and water figures come from the plan input, not the request; the gas B
                // limit is the requested one.
                view_.Tell(told::MixtureWritten{input.GasAPpm, input.H2OPpm, c.Request.GasBLimit});
                ButtonDilutionClick(c.Request);
            },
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
            [this, answer](const command::StartProgram& c) {
                // Start returns the problems found in the program; a non-empty list means the
                // runner did not start it.
                std::vector<StepProblem> problems = Runner().Start(c.Program);
                if (!problems.empty()) {
                    if (answer) answer->Refusal = std::move(problems);
                    else view_.Tell(told::ProgramRefused{std::move(problems)});
                    return;
                }
                TellFrom(c.From, "Program start");
                if (answer) answer->ProgramStatus = Runner().StatusText();
            },
            [this](const command::StopProgram& c) {
                TellFrom(c.From, "Program stop");
                Runner().Stop();
            },
            [this](const command::Close&) { Close(); },
        },
        command);
}

}  // namespace gasmixer
