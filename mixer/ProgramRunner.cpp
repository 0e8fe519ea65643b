/*
 * Runs a mixture program by clicking the mixer's buttons. Start checks every step against a
 * context copied from the mixer snapshot, then builds the sequencer and polls at once. Each Poll
 * takes the presses the sequencer finds due at one monotonic instant and turns each into a click
 * with cause Program, logging the step and stair. End freezes the elapsed time and keeps the last
 * line. Operator presses and the automatic stop end the run early through Transitioned. The view
 * hears the status only when it changes.
 */
#include "mixer/ProgramRunner.h"

#include "common/ScopedFlag.h"
#include "program/ProgramFile.h"

#include <algorithm>
#include <cmath>

namespace gasmixer {

namespace {

// Uses the program file's own field text, so the log shows the values as written: the kind name, "
// to" for a ramp, both ppm, the gas B limit when set, then the minutes.
std::string Describe(const ProgramStep& step)
{
    std::string text(StepKindName(step.Kind));
    if (step.Kind == StepKind::Ramp) text += " to";
    if (step.Kind == StepKind::Mixture || step.Kind == StepKind::Ramp) {
        text += " " + ProgramField(step, GasAColumn) + " ppm A, " + ProgramField(step, H2OColumn) + " ppm H2O";
        if (step.GasBLimit) text += ", gas B limit " + ProgramField(step, GasBLimitColumn) + " g/min";
    }
    return text + ", " + ProgramField(step, MinutesColumn) + " min";
}

}  // namespace

ProgramRunner::ProgramRunner(TMixer& mixer) : mixer_(mixer) {}

// UncappedWater becomes FakeMode and the mixer's wetting fraction becomes the previous one. Start
// is wall-clock time, whereas the runner times steps on the monotonic clock.
ProgramPlanContext ProgramRunner::PlanContext() const
{
    const MixerSnapshot mixer = mixer_.Snapshot();
    ProgramPlanContext c;
    c.GasA = mixer.GasA;
    c.GasB = mixer.GasB;
    c.FlowInfoA = mixer.FlowInfoA;
    c.FlowInfoB = mixer.FlowInfoB;
    c.PH2O = mixer.PH2O;
    c.BubblerPressureHpa = mixer.BubblerPressureHpa;
    c.Aim = mixer.Aim;
    c.FakeMode = mixer.UncappedWater;
    c.GasBLimit = mixer.GasBLimit;
    c.GasBLimitMin = mixer.GasBLimitMin;
    c.GasBLimitMax = mixer.GasBLimitMax;
    c.PreviousWettingFraction = mixer.WettingFraction;
    c.Start = mixer_.WallClock().Now();
    c.StopDeadline = mixer.StopDeadline;
    c.CounterHours = mixer.CounterHours;
    return c;
}

std::vector<StepProblem> ProgramRunner::Start(const MixtureProgram& program)
{
    // The refusals come back as a single problem with 0 in its first field, and they leave a
    // running program untouched.
    if (running_) return {{0, "a program is running"}};
    if (const MixerSnapshot mixer = mixer_.Snapshot(); mixer.GasA.empty() || mixer.GasB.empty())
        return {{0, "the gases are not chosen"}};
    // The operator may come here straight from the set-up, before any
    // reading of the bubbler; humidified steps need its present pH2O.
    mixer_.ReadWaterTemperature();
    ProgramPlanContext context = PlanContext();
    // Steps are checked at the pressure the program will set, not the mixer's present one.
    if (program.BubblerPressureHpa) context.BubblerPressureHpa = *program.BubblerPressureHpa;
    if (std::vector<StepProblem> problems = CheckProgramPlans(program, context); !problems.empty()) return problems;
    // Written only after a clean check: a program that fails its check leaves the bubbler pressure
    // as it was.
    if (program.BubblerPressureHpa) {
        mixer_.SetBubblerPressure(*program.BubblerPressureHpa);
        mixer_.View().Tell(told::BubblerPressureWritten{*program.BubblerPressureHpa});
    }

    // The sequencer counts from monotonic days, while startedAt_ keeps the wall clock for the
    // status. The Poll below presses the first step at once.
    sequencer_.emplace(program, mixer_.Monotonic().Elapsed());
    startedAt_ = context.Start;
    running_ = true;
    held_ = false;
    endText_.clear();
    Log("Program started: " + std::to_string(program.Steps.size()) + " steps, " +
        DurationText(sequencer_->Schedule().TotalMinutes) + ".");
    Poll();
    return {};
}

void ProgramRunner::Stop() { Stop("stopped by the operator; the mixer keeps its mode."); }

void ProgramRunner::Stop(const std::string& reason)
{
    // Without a running program this does nothing, so it can be called after the end.
    if (running_) EndEarly(mixer_.Monotonic().Elapsed(), reason);
}

void ProgramRunner::OperatorPressed()
{
    // A held step is released even when nothing runs, so after a program that ended on a hold, a
    // mode button clears the highlighted row.
    if (held_) {
        held_ = false;
        TellStatus();
    }
    if (running_) EndEarly(mixer_.Monotonic().Elapsed(), "a mode button was pressed.");
}

void ProgramRunner::Transitioned(TransitionCause cause)
{
    switch (cause) {
    case TransitionCause::Operator: OperatorPressed(); break;
    case TransitionCause::AutomaticStop: Stop("the automatic stop fired."); break;
    // A lost line and the close end the program with their own reason; the
    // program's own steps and the flush's end are its course.
    case TransitionCause::LineLost:
    case TransitionCause::Close:
    case TransitionCause::Program:
    case TransitionCause::FlushEnded: break;
    }
}

std::optional<std::string> ProgramRunner::Interference() const
{
    // Mixture steps would be planned for gases no longer chosen.
    const MixerSnapshot mixer = mixer_.Snapshot();
    if (mixer.GasA.empty() || mixer.GasB.empty()) return "the gas selection was cleared";
    return std::nullopt;
}

void ProgramRunner::Poll()
{
    // polling_ is held for this call by ScopedFlag, so a Poll reached again from inside a press
    // returns here.
    if (!running_ || polling_) return;
    const ScopedFlag busy(polling_);
    // One instant serves the whole poll: the interference test, every due press and the finish
    // check all judge the same time.
    const double now = mixer_.Monotonic().Elapsed();
    try {
        if (const auto why = Interference()) {
            EndEarly(now, *why + ".");
            return;
        }
        // Several presses can be due in one poll, for example after a late one. Each is pressed in
        // order until Advance has none.
        while (running_) {
            const std::optional<ProgramPress> press = sequencer_->Advance(now);
            if (!press) break;
            Press(*press);
        }
        if (running_ && sequencer_->Finished()) {
            // With a hold at the end, held_ keeps ActiveStep reporting the last step after
            // running_ is cleared, until an operator press lets it go.
            held_ = sequencer_->Program().EndsWithHold();
            End(held_ ? "Program finished; step " + std::to_string(ActiveStep() + 1) + " keeps running."
                      : std::string("Program finished."));
            return;
        }
    } catch (const std::exception& e) {
        // The program ends with the error's text as its reason, and the exception still reaches
        // the caller.
        if (running_) EndEarly(now, e.what());
        throw;
    }
    // End tells the status itself, so the paths that end the program return before this.
    TellStatus();
}

void ProgramRunner::Press(const ProgramPress& press)
{
    const ScheduledStep& entry = sequencer_->Entry(press.Entry);
    const ProgramStep& step = sequencer_->Program().Steps[static_cast<std::size_t>(entry.Step)];
    if (press.Skipped > 0)
        Log("Program skipped " + std::to_string(press.Skipped) + " step(s) or stair(s) whose time had passed.");
    // A closing Stop stands for a last stop step of no time.
    const bool entryBegins = !press.Closing || step.Kind == StepKind::Stop;
    // The step line is logged once per step, on its first stair or when it has none (Stair 0).
    // Later stairs log only their own line.
    if (entryBegins && entry.Stair <= 1) Log("Program " + StepOfTotal(press.Entry) + ": " + Describe(step) + ".");
    if (entry.Stair > 0)
        Log("Program " + StepOfTotal(press.Entry) + ", stair " + std::to_string(entry.Stair) + " of " +
            std::to_string(entry.Stairs) + ": " + std::to_string(entry.GasAPpm) + " ppm A, " +
            std::to_string(entry.H2OPpm) + " ppm H2O.");
    switch (press.Operation) {
    case ProgramOperation::ApplyMixture:
        // Every click carries TransitionCause::Program, a cause Transitioned ignores; an Operator
        // cause would end the run.
        mixer_.ButtonDilutionClick(RequestOf(entry), TransitionCause::Program);
        break;
    case ProgramOperation::Flush: mixer_.ButtonFlushClick(TransitionCause::Program); break;
    case ProgramOperation::Bypass: mixer_.ButtonBypassClick(TransitionCause::Program); break;
    case ProgramOperation::Stop: mixer_.ButtonStopClick(TransitionCause::Program); break;
    }
    mixer_.TellState();
    mixer_.View().Tell(told::ProgramOperationPressed{entry.Step, press.Operation});
    // A closing press on a step that is not a Stop does not start the step again.
    if (entryBegins) mixer_.View().Tell(told::ProgramStepStarted{entry});
}

MixtureRequest ProgramRunner::RequestOf(const ScheduledStep& entry)
{
    // The request keeps the scheduled H2O; only the log and MixtureWritten carry the planned
    // value. For example, with 5000 ppm scheduled and 4200 deliverable, the log and view say 4200,
    // while the request still asks 5000.
    const MixtureRequest request{entry.GasAPpm, entry.H2OPpm, entry.GasBLimit};
    // The bubbler may have cooled since the program was checked.
    const int h2o = mixer_.PlanInputFor(request).H2OPpm;
    if (h2o != entry.H2OPpm) Log("Program: the bubbler delivers only " + std::to_string(h2o) + " ppm H2O now.");
    mixer_.View().Tell(told::MixtureWritten{entry.GasAPpm, h2o, entry.GasBLimit});
    return request;
}

void ProgramRunner::End(const std::string& line)
{
    // Clamped to the sequencer's end, so a late poll adds no time past the program's last step to
    // ElapsedMinutes.
    endedAt_ = std::min(mixer_.Monotonic().Elapsed(), sequencer_->End());
    running_ = false;
    // Once running_ is false, StatusText shows this line.
    endText_ = line;
    Log(line);
    mixer_.View().Tell(told::ProgramEnded{line});
    TellStatus();
}

void ProgramRunner::EndEarly(double now, const std::string& reason)
{
    // Names the step at the ending instant, e.g. "Program ended at step 2 of 4: a mode button was
    // pressed."
    End("Program ended at " + StepOfTotal(sequencer_->PositionAt(now).Entry) + ": " + reason);
}

void ProgramRunner::Log(const std::string& line) { mixer_.View().Tell(told::DevFeedback{line}); }

// Polled every tick; the line changes once a second at most.
void ProgramRunner::TellStatus()
{
    ProgramRunStatus status{running_, ActiveStep(), StatusText(), startedAt_, ElapsedMinutes()};
    // The whole status is compared, so a change in any field, even only the running flag, is told.
    if (status == toldStatus_) return;
    toldStatus_ = status;
    mixer_.View().Tell(told::ProgramStatusChanged{toldStatus_});
}

std::string ProgramRunner::StepOfTotal(int entry) const
{
    const ScheduledStep& e = sequencer_->Entry(entry);
    std::string text =
        "step " + std::to_string(e.Step + 1) + " of " + std::to_string(sequencer_->Program().Steps.size());
    if (e.Passes > 1) text += ", pass " + std::to_string(e.Pass) + " of " + std::to_string(e.Passes);
    return text;
}

std::string ProgramRunner::StatusText() const
{
    if (!sequencer_) return "No program has run.";
    if (!running_) return endText_;
    const ProgramPosition p = sequencer_->PositionAt(mixer_.Monotonic().Elapsed());
    const ScheduledStep& entry = sequencer_->Entry(p.Entry);
    const ProgramStep& step = sequencer_->Program().Steps[static_cast<std::size_t>(entry.Step)];
    std::string text = StepOfTotal(p.Entry);
    // StepOfTotal begins with a lower-case "step"; the status line capitalises it.
    text[0] = 'S';
    std::string kind(StepKindName(step.Kind));
    if (entry.Stairs > 0) kind += ", stair " + std::to_string(entry.Stair) + " of " + std::to_string(entry.Stairs);
    return text + " (" + kind + "): " + DurationText(p.StepLeft / OneMinute) + " left in step, " +
           DurationText(p.ProgramLeft / OneMinute) + " left in program";
}

int ProgramRunner::ActiveStep() const
{
    // Returns -1 with no program, or after an end without a hold. A held end keeps reporting the
    // step at the present position.
    if (!sequencer_ || (!running_ && !held_)) return -1;
    return sequencer_->Entry(sequencer_->PositionAt(mixer_.Monotonic().Elapsed()).Entry).Step;
}

double ProgramRunner::ElapsedMinutes() const
{
    if (!sequencer_) return 0.0;
    // After the end the clock is endedAt_, so the count freezes there.
    const double now = running_ ? mixer_.Monotonic().Elapsed() : endedAt_;
    // In whole seconds, as the status line counts.
    return std::floor(std::max(now - sequencer_->Start(), 0.0) * SecondsPerDay) / 60.0;
}

}  // namespace gasmixer
