/*
 * Drives a mixer with no window. SetUp checks the gas names, ports, controllers and gases in that
 * order, Start plans and starts the program, and the On handlers turn the mixer's news into
 * semicolon-separated lines on out, messages on err, and entries in a run log and trace for the
 * report. A run ends only through Finish, which an atomic flag lets pass once; it posts the stop
 * and Shutdown to the mixer's thread. Shutdown closes the mixer, saves the table, writes the
 * report if asked, then stores the exit status and wakes the application thread to exit. The
 * status only gets worse there: an unsafe close or a lost line gives Unsafe, and a failed save or
 * report turns Succeeded into Failed.
 */
#include "tools/HeadlessRun.h"

#include "common/TextFormat.h"
#include "mixer/GasLists.h"
#include "mixer/ProgramRunner.h"
#include "program/ProgramFile.h"
#include "records/ColumnInfo.h"
#include "runreport/AdoptedPlan.h"
#include "runreport/RunPlotImage.h"
#include "runreport/RunReportPdf.h"
#include "uncertainty/MixtureUncertainty.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace gasmixer {
namespace {

bool Listed(const std::vector<std::string>& list, const std::string& gas)
{
    // Exact, case-sensitive match of the whole name.
    return std::find(list.begin(), list.end(), gas) != list.end();
}

std::string Joined(const std::vector<std::string>& list)
{
    std::string text;
    // The separator goes only between items, so an empty list gives an empty text.
    for (const std::string& item : list) text += (text.empty() ? "" : ", ") + item;
    return text;
}

}  // namespace

void TellOutcome(const CloseOutcome& outcome, std::ostream& out, std::ostream& err)
{
    // One machine-readable line on out and one for people on err, in both branches.
    if (outcome.Safe()) {
        out << "safe;valves closed, setpoints 0" << std::endl;
        err << "gasmixer-run: valves closed, setpoints 0" << std::endl;
        return;
    }
    out << "unsafe;" << outcome.What() << std::endl;
    err << "gasmixer-run: " << outcome.Warning() << std::endl;
}

HeadlessRun::HeadlessRun(RunOptions options, std::ostream& out, std::ostream& err)
    : options_(std::move(options)), out_(out), err_(err), exit_([this] { QCoreApplication::exit(exitStatus_); })
{
}

bool HeadlessRun::SetUp()
{
    // Attach must have run first: mixer_ starts null.
    TMixer& mixer = *mixer_;
    // A fake run always uses O2 in N2 on the fake port, whatever gases the options named.
    if (options_.Fake) {
        options_.GasA = "O2";
        options_.GasB = "N2";
        mixer.ChoosePorts(FakePortName, FakePortName);
    } else {
        // Gas names are checked first: a misspelt one is bad input, not a failed set-up.
        for (const auto& [list, name] : {std::pair{&GasListA(), options_.GasA}, std::pair{&GasListB(), options_.GasB}}) {
            if (!Listed(*list, name)) {
                err_ << "gasmixer-run: no gas " << name << "; the list holds " << Joined(*list) << std::endl;
                status_ = BadInput;
                return false;
            }
        }
        mixer.ChoosePorts(options_.RelayPort, options_.MfcPort);
    }
    mixer.SetLineLostStop(LineLostStopSeconds(options_));
    // From here on an early return reports Failed rather than BadInput: the input was accepted,
    // but the equipment was not.
    status_ = Failed;
    mixer.Validate();
    // Validate's result is read back from a snapshot; both the relay board and the flow
    // controllers must have answered.
    if (const MixerSnapshot validated = mixer.Snapshot(); !validated.RelayBoardOK || !validated.MFCOK) return false;
    mixer.ChooseGas(1, options_.GasA);
    mixer.ChooseGas(2, options_.GasB);
    // A controller that did not take its gas's table meters with another
    // gas's calibration: the feedback has said which, and nothing runs.
    if (const MixerSnapshot gases = mixer.Snapshot(); gases.GasA.empty() || gases.GasB.empty()) return false;
    mixer.SetBubblerPressure(options_.BubblerPressureHpa);
    mixer.SetPlanAim(PlanAimOf(accuracy_));
    // As the operator goes on to the Operation tab: the bubbler is read, so
    // humidified steps are planned with its present pH2O.
    mixer.ReadWaterTemperature();
    const MixerSnapshot chosen = mixer.Snapshot();
    // The log records the fake port name for both ports in a fake run, otherwise the ports from
    // the options.
    runLog_.SetSetup({options_.Fake ? FakePortName : options_.RelayPort, options_.Fake ? FakePortName : options_.MfcPort,
                      options_.GasA, options_.GasB, chosen.FlowInfoA, chosen.FlowInfoB});
    status_ = Succeeded;
    return true;
}

bool HeadlessRun::Start(const MixtureProgram& program)
{
    // The path is chosen before starting so autosaves share its stem: "runs/a.csv" gives the
    // prefix "runs/a".
    ChooseSavePath();
    // Autosaves beside the table, named as the window names them.
    const std::filesystem::path save(savePath_);
    mixer_->SetAutosavePrefix((save.parent_path() / save.stem()).string());
    program_ = program;
    // The runner returns the problems it found in the program; an empty list means the program
    // started.
    const std::vector<StepProblem> problems = mixer_->Runner().Start(program);
    for (const StepProblem& problem : problems) {
        err_ << "gasmixer-run: ";
        // Only a positive step number is printed; other problems concern the program as a whole.
        if (problem.Step > 0) err_ << "step " << problem.Step << ": ";
        err_ << problem.Reason << std::endl;
    }
    if (problems.empty()) return true;
    status_ = BadInput;
    return false;
}

void HeadlessRun::ChooseSavePath()
{
    // The name the window proposes for a table saved by hand.
    savePath_ = options_.SavePath.empty() ? FormatDateTime("yyyy-mm-dd hh_mm", mixer_->WallClock().Now()) + ".csv"
                                          : options_.SavePath;
}

void HeadlessRun::On(const told::SetupFeedback& news) { err_ << news.Line << std::endl; }

void HeadlessRun::On(const told::Error& news) { err_ << "gasmixer-run: error: " << news.Message << std::endl; }

void HeadlessRun::On(const told::Saved& news) { savedOk_ = news.Ok; }

void HeadlessRun::On(const told::GridRowWritten& news) { lastRow_ = news.Cells; }

// Told once the tick is over, as the tick's row is.
void HeadlessRun::On(const told::RowStored& news)
{
    runLog_.AddRow(news.Record);
    // A species with no ppm in the record goes into the trace as NaN.
    const double gap = std::nan("");
    trace_.AddRecord(news.Record.Time(), news.Record.Mode, news.Record.APpm().value_or(gap), news.Record.H2OPpm().value_or(gap));
    const TColumnInfo& columns = DefaultColumnInfo();
    // Reads by caption in the default column layout from lastRow_, which GridRowWritten filled for
    // this tick's row.
    const auto cell = [&](const char* caption) { return lastRow_[static_cast<std::size_t>(ColumnIdOf(columns, caption))]; };
    // Kept until Ticked, so the row prints after everything else told during the tick.
    rowLine_ = "row;" + cell("Time") + ';' + cell("Mode") + ';' + cell("Method") + ';' + cell("A ppm") + ';' +
               cell("H2O ppm");
}

void HeadlessRun::On(const told::ProgramStepStarted& news)
{
    // The step line is printed once per step, for stair 0 (no stairs) or the first stair; the step
    // index is zero-based, so it is printed plus one.
    if (news.Entry.Stair <= 1) {
        const ProgramStep& s = program_.Steps[static_cast<std::size_t>(news.Entry.Step)];
        out_ << "step;" << news.Entry.Step + 1 << ';' << program_.Steps.size();
        // Every program field from StepColumn up to the last column, in column order.
        for (int column = StepColumn; column < ProgramColumnCount; ++column)
            out_ << ';' << ProgramField(s, static_cast<ProgramColumn>(column));
        out_ << ';' << news.Entry.Pass << ';' << news.Entry.Passes << std::endl;
    }
    // Each stair, the first one included, gets its own line.
    if (news.Entry.Stair > 0)
        out_ << "stair;" << news.Entry.Stair << ';' << news.Entry.Stairs << ';' << news.Entry.GasAPpm << ';' << news.Entry.H2OPpm
             << std::endl;
}

void HeadlessRun::On(const told::ProgramEnded& news)
{
    out_ << "end;" << news.Line << std::endl;
    // A held step runs on until a signal ends the run; otherwise the tick
    // after the end stores the last mode's row first.
    if (mixer_->Runner().ActiveStep() < 0) finishAfterTick_ = true;
}

void HeadlessRun::On(const told::DeliveryAlarmChanged& news)
{
    // An alarm with no line has nothing to tell and leaves the log and trace untouched.
    if (news.Alarm.Line.empty()) return;
    out_ << "alarm;" << news.Alarm.Line << std::endl;
    runLog_.AddAlarm(news.Alarm.Time, news.Alarm.Line);
    // The trace marker names the gas and says whether it fell short or recovered.
    trace_.AddMarker(news.Alarm.Time, std::string("Gas ") + news.Alarm.Gas + (news.Alarm.Short ? " short" : " recovered"));
}

void HeadlessRun::On(const told::MixerAlarmChanged& news)
{
    out_ << "alarm;" << news.Alarm.Line << std::endl;
    runLog_.AddAlarm(news.Alarm.Time, news.Alarm.Line);
    trace_.AddMarker(news.Alarm.Time, news.Alarm.Line);
}

void HeadlessRun::On(const told::StoppedForLostLine&) { lineLost_ = true; }

void HeadlessRun::On(const told::PlanAdopted& news)
{
    // An undefined plan leaves the requested ppm from the last defined one.
    if (!news.Defined) return;
    const MixerSnapshot mixer = mixer_->Snapshot();
    // The plan is worked out again from the present snapshot so the log holds what was adopted
    // with gas B's present limit.
    const std::optional<TAdoptedPlan> adopted = PlanAgain(mixer, news.Report, news.GasAPpm, news.H2OPpm, mixer.GasBLimit);
    runLog_.AddPlan(AppliedPlanOf(mixer_->WallClock().Now(), news.Report, news.GasAPpm, news.H2OPpm, adopted, accuracy_));
    requestedA_ = news.GasAPpm;
    requestedH2O_ = news.H2OPpm;
}

bool HeadlessRun::WriteReport(const std::string& path)
{
    // The requested ppm draw the target lines on a 1000 by 500 plot.
    const QImage plot = RunPlotImage(trace_, requestedA_, requestedH2O_, QSize(1000, 500));
    if (WriteRunReport(path, runLog_, accuracy_, plot)) return true;
    err_ << "gasmixer-run: the run report could not be written to " << path << std::endl;
    return false;
}

void HeadlessRun::On(const told::Ticked&)
{
    // Printed at most once: the reset leaves nothing for a tick that stored no row.
    if (rowLine_) out_ << *rowLine_ << std::endl;
    rowLine_.reset();
    if (finishAfterTick_) Finish(Succeeded, {});
}

void HeadlessRun::Finish(Status status, const std::string& why)
{
    // exchange returns the previous value, so only the first call goes on, whatever thread it
    // comes from.
    if (finishing_.exchange(true)) return;
    if (!why.empty()) err_ << "gasmixer-run: " << why << std::endl;
    // After the command that ended the program, on the mixer's thread.
    mixer_->PostUrgent([this, status, why](TMixer& mixer) {
        // The program's last line gives the run's reason, not the operator's button's.
        if (why.empty()) mixer.Runner().Stop();
        else mixer.Runner().Stop(why + ".");
        Shutdown(mixer, status);
    });
}

void HeadlessRun::StopBySignal(int signalNumber)
{
    // Once finishing has begun, a signal is only reported on err and leaves the status unchanged.
    if (finishing_) {
        err_ << "gasmixer-run: signal " << signalNumber << " during the shut-down: ignored" << std::endl;
        return;
    }
    Finish(Succeeded, "stopped by signal " + std::to_string(signalNumber));
}

void HeadlessRun::Shutdown(TMixer& mixer, Status status)
{
    // The mixer is closed before anything is saved, so the safety outcome is told first.
    const CloseOutcome outcome = mixer.Close();
    TellOutcome(outcome, out_, err_);
    if (!outcome.Safe() || lineLost_) status = Unsafe;
    // If Start never ran there is no path yet, so one is chosen here.
    if (savePath_.empty()) ChooseSavePath();
    mixer.Save(savePath_);
    mixer.FinishSaves();
    // savedOk_ comes from the Saved news; if that has not arrived once FinishSaves returns, it
    // stays false and the save counts as failed.
    const bool saved = savedOk_;
    err_ << "gasmixer-run: " << (saved ? "table saved to " : "the table could not be saved to ") << savePath_
         << std::endl;
    // A failed save only turns success into Failed; Unsafe and BadInput stand.
    if (!saved && status == Succeeded) status = Failed;
    // Here, on the thread that filled the run's log, once no row can come.
    if (!options_.ReportPath.empty() && !WriteReport(options_.ReportPath) && status == Succeeded) status = Failed;
    // Atomic because the exit_ lambda reads it on the application's thread.
    exitStatus_ = status;
    // Wakes the application's thread, where exit_ calls QCoreApplication::exit with the stored
    // status.
    exit_.Wake();
}

}  // namespace gasmixer
