// A day of faults: a day in minutes on the stepped clock, the simulated
// instruments answering in this process, a fault injected at random every 5
// to 20 minutes (each line silent, late past its time-out, answering garbage,
// vanishing and coming back; a controller's supply empty; the relay board
// refusing its commands), with mixtures, programs, Bypass, Flush and Stop in
// between. Fails unless every fault raises its alarm in time, every line lost
// past the stop time stops the run at a confirmed safe state (or with the
// silent board's valves reported unconfirmed), the journal and the saved
// table hold every stored row, and the heap, net of the rows kept and the
// instruments' logs, grows by less than 5 % of the resident memory after the
// first hour.
#include "bench/FaultCase.h"
#include "bench/FaultDayView.h"
#include "bench/FaultLedger.h"
#include "bench/ProcessMemory.h"
#include "bench/RecordedRows.h"
#include "bench/SteppedInstruments.h"
#include "mixer/Mixer.h"
#include "mixer/MixerTestAccess.h"
#include "mixer/ProgramRunner.h"
#include "program/ProgramFile.h"

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace gasmixer::bench {
namespace {

namespace fs = std::filesystem;

constexpr int LineLostStopS = 30;
constexpr double BytesPerMB = 1024.0 * 1024.0;
constexpr double TickS = FaultLedger::TickS;
constexpr const char* GasA = "O2";
constexpr const char* GasB = "N2";
// Both gases at a constant flow, for a supply to run out under.
constexpr MixtureRequest ConstantFlows{2000, 0, std::nullopt};
constexpr const char* ConstantMethod = "A (constant) in B";
const MixtureRequest Mixtures[] = {ConstantFlows,        {150, 0, {}},    {2000, 10000, {}}, {150, 10000, {}},
                                   {200000, 0, {}},      {800000, 0, {}}, {0, 5000, {}}};
constexpr const char* Program = "step;a_ppm;h2o_ppm;b_limit;minutes\n"
                                "mixture;2000;0;;3\n"
                                "flush;;;;0.5\n"
                                "mixture;150;10000;;3\n"
                                "bypass;;;;1\n"
                                "stop;;;;0\n";

struct Options {
    double hours = 24.0;
    std::uint64_t seed = 0;
};

class FaultDay {
public:
    FaultDay(const fs::path& folder, const Options& options);
    ~FaultDay() { stepped_.ReleaseWorker(); }
    int Run();

private:
    double Now() const { return stepped_.Seconds(); }
    double Uniform(double from, double to) { return std::uniform_real_distribution<double>(from, to)(random_); }
    void Ready();
    void TakeNews();
    void Operate();
    void Apply(const MixtureRequest& request);
    void Inject();
    void Lift();
    void Settle();
    void InspectStop();
    void Revalidate();
    // MB. The table keeps every row and the in-process instruments log what
    // they are told up to a bound: what both hold is counted out of the heap.
    struct Memory {
        double Resident = 0.0;
        double Heap = 0.0;
        double Rows = 0.0;            // the table's rows, as its store holds them
        double InstrumentLogs = 0.0;  // the simulated devices' logs
        int RowsStored = 0;
        double HeapNet() const { return Heap - Rows - InstrumentLogs; }
    };
    // Once the saves and the journal are done with what they were given.
    Memory MemoryNow();
    int Report(const std::optional<Memory>& atOneHour, const Memory& atEnd, int savedRows, int journalRows);

    fs::path folder_;
    Options options_;
    std::mt19937_64 random_;
    SteppedInstruments stepped_{EncodeDateTime(2026, 12, 11, 9, 0, 0)};
    FaultDayView view_{stepped_.Clock(), [this] { stepped_.Step(TickS); }};
    TMixer mixer_;
    FaultLedger ledger_{LineLostStopS};
    std::vector<const FaultCase*> deck_;  // the catalogue, shuffled anew when spent
    double nextFault_ = 0.0;
    double nextOperation_ = 0.0;
    std::optional<double> revalidateAt_;
    bool stoppedDuringFault_ = false;
    int rowsStored_ = 0;
    int operations_ = 0;
    int programs_ = 0;
    int revalidations_ = 0;
};

FaultDay::FaultDay(const fs::path& folder, const Options& options)
    : folder_(folder),
      options_(options),
      random_(options.seed),
      mixer_(MixerServices{.clock = stepped_.Clock(),
                           .monotonic = stepped_.Clock(),
                           .sleep = stepped_.Sleep(),
                           .linePause = [](std::uint32_t) {},
                           .wettingTiming = stepped_.WorkerTiming(),
                           .journalFolder = (folder / "journal").string()},
             view_)
{
    stepped_.Follow(mixer_);
    mixer_.SetLineLostStop(LineLostStopS);
}

// The set-up as an operator makes it: both lines validated, the gases chosen,
// the bubbler read.
void FaultDay::Ready()
{
    mixer_.ChoosePorts(sim::InProcessInstruments::RelayPort, sim::InProcessInstruments::MfcPort);
    mixer_.Validate();
    const MixerSnapshot validated = mixer_.Snapshot();
    if (!validated.RelayBoardOK || !validated.MFCOK)
        throw std::runtime_error("the in-process instruments did not validate");
    mixer_.ChooseGas(1, GasA);
    mixer_.ChooseGas(2, GasB);
    if (mixer_.Snapshot().GasB != GasB) throw std::runtime_error("the gases were not chosen");
    mixer_.ReadWaterTemperature();
}

void FaultDay::TakeNews()
{
    const std::vector<FaultDayView::News> news = view_.Take();
    for (const FaultDayView::News& item : news) {
        using Kind = FaultDayView::News::Kind;
        if (item.What == Kind::RowStored) ++rowsStored_;
        if (item.What == Kind::SaveFailed) ledger_.Fail("a save failed: " + item.Line);
        if (item.What == Kind::Error) ledger_.Fail("an error ended a command or a tick: " + item.Line);
        if (item.What == Kind::LostLineStop) stoppedDuringFault_ = ledger_.Active();
    }
    ledger_.Take(news, mixer_.Running(), Now());
}

void FaultDay::Apply(const MixtureRequest& request)
{
    mixer_.ButtonDilutionClick(request);
}

// What an operator does between faults.
void FaultDay::Operate()
{
    ++operations_;
    const double draw = Uniform(0.0, 1.0);
    if (draw < 0.4) {
        Apply(Mixtures[std::uniform_int_distribution<std::size_t>(0, std::size(Mixtures) - 1)(random_)]);
    } else if (draw < 0.55) {
        ++programs_;
        const ParsedProgram parsed = ParseProgram(Program);
        const std::vector<StepProblem> problems = mixer_.Runner().Start(*parsed.Program);
        if (!problems.empty()) ledger_.Fail("the program was refused: " + StepProblemLine(problems.front()));
    } else if (draw < 0.7) {
        mixer_.ButtonBypassClick();
    } else if (draw < 0.85) {
        mixer_.ButtonFlushClick();
    } else {
        mixer_.ButtonStopClick();
    }
}

void FaultDay::Inject()
{
    if (deck_.empty()) {
        for (const FaultCase& fault : FaultCatalogue()) deck_.push_back(&fault);
        std::shuffle(deck_.begin(), deck_.end(), random_);
    }
    const FaultCase& fault = *deck_.back();
    // A program would replace the mixture a supply runs out under before the
    // delivery watch's window is over: the fault waits for its end.
    if (fault.EmptiesSupply() && mixer_.Runner().Running()) return;
    deck_.pop_back();
    // A supply runs out under a mixture that needs it; a refusal shows when
    // the valves are switched.
    if (fault.EmptiesSupply()) {
        Apply(ConstantFlows);
        if (mixer_.Snapshot().MixingMethod != ConstantMethod)
            throw std::runtime_error("the constant mixture planned " + mixer_.Snapshot().MixingMethod);
    }
    const double length = fault.EmptiesSupply() ? 150.0 : fault.RefusesCommands() ? 20.0 : Uniform(6.0, 75.0);
    fault.Inject(stepped_.Instruments(), stepped_.SimNow());
    ledger_.Injected(fault, Now(), Now() + length, mixer_.Running());
    stoppedDuringFault_ = false;
    if (fault.RefusesCommands()) mixer_.ButtonFlushClick();
    nextFault_ = Now() + Uniform(300.0, 1200.0);
}

void FaultDay::Lift()
{
    ClearFaults(stepped_.Instruments(), stepped_.SimNow());
    ledger_.Lifted(Now());
}

void FaultDay::Settle()
{
    ledger_.Settled();
    // The operator validates the equipment again once it is back.
    if (stoppedDuringFault_) revalidateAt_ = Now() + 2.0;
}

// A second after a lost-line stop: the mixer in Standby, the line that
// answers at its safe state, the silent board's valves reported; both lines
// at their safe state when the stop came as the lost line was back.
void FaultDay::InspectStop()
{
    const MixerSnapshot snapshot = mixer_.Snapshot();
    const auto standing = [&](const char* prefix) {
        return std::any_of(snapshot.Alarms.begin(), snapshot.Alarms.end(),
                           [&](const StandingAlarm& alarm) { return alarm.Text.starts_with(prefix); });
    };
    std::string problem;
    const auto note = [&](std::string what) {
        if (problem.empty()) problem = std::move(what);
    };
    if (snapshot.Mode != TMixerState::Standby) note("the mode is " + std::string(MixerStateName(snapshot.Mode)));
    const bool lineBack = ledger_.LiftedActive();
    const bool boardLost = ledger_.ActiveCase()->OnRelayBoard() && !lineBack;
    const bool mfcLost = !ledger_.ActiveCase()->OnRelayBoard() && !lineBack;
    sim::InProcessInstruments& instruments = stepped_.Instruments();
    if (!mfcLost) {
        if (instruments.Mfc(1).Setpoint() != 0.0f || instruments.Mfc(2).Setpoint() != 0.0f)
            note("the setpoints are not 0");
        else if (standing("Not confirmed: MFC")) note("a setpoint 0 stands unconfirmed");
    }
    if (!boardLost) {
        const std::vector<sim::ValveCommand> valves = instruments.RelayBoard().ValveLog();
        if (!valves.empty() && valves.back().mask != 0) note("the valves are not closed");
        else if (standing("Not confirmed: valves")) note("the valves' close stands unconfirmed");
    }
    const bool unsafeReported = boardLost && standing("Not confirmed: valves closed");
    if (boardLost && !unsafeReported) note("the silent board's valves were not reported unconfirmed");
    ledger_.SafeStateSeen(problem, unsafeReported);
}

FaultDay::Memory FaultDay::MemoryNow()
{
    mixer_.FinishSaves();
    if (TRecordJournal* journal = MixerTestAccess::Journal(mixer_)) journal->WaitIdle();
    sim::InProcessInstruments& instruments = stepped_.Instruments();
    const std::size_t logBytes =
        (instruments.Mfc(1).SetpointLog().size() + instruments.Mfc(2).SetpointLog().size()) *
            sizeof(sim::SetpointWrite) +
        instruments.RelayBoard().ValveLog().size() * sizeof(sim::ValveCommand);
    return {ResidentMB(), HeapInUseMB(),
            static_cast<double>(MixerTestAccess::RecordGrid(mixer_).BytesHeld()) / BytesPerMB,
            static_cast<double>(logBytes) / BytesPerMB, rowsStored_};
}

void FaultDay::Revalidate()
{
    ++revalidations_;
    revalidateAt_.reset();
    Ready();
}

int FaultDay::Run()
{
    Ready();
    mixer_.SetCounterHours(options_.hours + 1.0);
    mixer_.ButtonAddToCounterClick();
    Apply(Mixtures[0]);
    const double end = options_.hours * 3600.0;
    const double lastInjection = end - 300.0;  // the close meets a healthy line
    nextFault_ = Uniform(300.0, 1200.0);
    nextOperation_ = Uniform(60.0, 360.0);
    std::optional<Memory> atOneHour;
    const auto began = std::chrono::steady_clock::now();

    while (Now() < end) {
        mixer_.Timer1Timer();
        mixer_.Runner().Poll();
        TakeNews();
        if (const std::optional<double> stop = ledger_.StopToInspect(); stop && Now() >= *stop + 1.0) InspectStop();
        // A stop is looked at before its line comes back.
        const bool inspecting = ledger_.StopToInspect().has_value();
        if (ledger_.Active() && !ledger_.LiftedActive() && Now() >= ledger_.Until() && !inspecting) Lift();
        else if (ledger_.LiftedActive() && Now() >= ledger_.SettleAt() && !inspecting) Settle();
        if (revalidateAt_ && Now() >= *revalidateAt_) Revalidate();
        const bool quiet = !ledger_.Active() && !revalidateAt_;
        if (quiet && Now() >= nextFault_ && Now() < lastInjection) Inject();
        else if (quiet && Now() >= nextOperation_ && !mixer_.Runner().Running()) {
            Operate();
            nextOperation_ = Now() + Uniform(60.0, 360.0);
        }
        if (!atOneHour && Now() >= 3600.0) atOneHour = MemoryNow();
        stepped_.Step(TickS);
    }
    const Memory atEnd = MemoryNow();

    const std::string saved = (folder_ / "day.csv").string();
    mixer_.Save(saved);
    mixer_.FinishSaves();
    TakeNews();
    const int rowsAtSave = rowsStored_;
    stepped_.ReleaseWorker();
    const CloseOutcome closed = mixer_.Close();
    TakeNews();
    if (!closed.Safe()) ledger_.Fail("the close was not confirmed safe: " + closed.What());
    if (rowsStored_ != rowsAtSave) ledger_.Fail("rows were stored after the table's save");
    TRecordJournal* journal = MixerTestAccess::Journal(mixer_);
    if (!journal) throw std::runtime_error("no journal was kept");
    journal->WaitIdle();

    std::printf("day: %.2f h in %.0f s, seed %llu\n", options_.hours,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(),
                static_cast<unsigned long long>(options_.seed));
    return Report(atOneHour, atEnd, SavedTableRows(saved), JournalRows(journal->Path()));
}

int FaultDay::Report(const std::optional<Memory>& atOneHour, const Memory& atEnd, int savedRows, int journalRows)
{
    ledger_.Print();
    std::printf("operations: %d (%d programs), re-validations after a lost-line stop: %d\n", operations_, programs_,
                revalidations_);
    std::printf("rows: %d stored, %d in the saved table, %d in the journal\n", rowsStored_, savedRows, journalRows);
    if (savedRows != rowsStored_ || journalRows != rowsStored_)
        ledger_.Fail("rows lost: " + std::to_string(rowsStored_) + " stored, " + std::to_string(savedRows) +
                     " saved, " + std::to_string(journalRows) + " in the journal");
    if (SanitizerAllocator) {
        std::printf("memory: not judged, this build's allocator is a sanitizer's\n");
    } else if (atOneHour && atOneHour->Resident > 0.0 && atOneHour->Heap > 0.0 && atEnd.Heap > 0.0) {
        std::printf("resident memory: %.1f MB at 1 h, %.1f MB at the end (%+.1f %%, the rows kept, the instruments' "
                    "logs and the freed blocks malloc keeps included)\n",
                    atOneHour->Resident, atEnd.Resident,
                    100.0 * (atEnd.Resident - atOneHour->Resident) / atOneHour->Resident);
        std::printf("heap in use: %.2f MB at 1 h, %.2f MB at the end; the table's rows %.2f -> %.2f MB (%d rows stored "
                    "meanwhile), the instruments' logs %.2f -> %.2f MB\n",
                    atOneHour->Heap, atEnd.Heap, atOneHour->Rows, atEnd.Rows, atEnd.RowsStored - atOneHour->RowsStored,
                    atOneHour->InstrumentLogs, atEnd.InstrumentLogs);
        // A leak or a buffer without bound is live heap: what grows besides
        // the rows and the logs, against what the process held at 1 h.
        const double growth = 100.0 * (atEnd.HeapNet() - atOneHour->HeapNet()) / atOneHour->Resident;
        std::printf("memory growth net of the rows kept and the instruments' logs: %+.2f MB of heap, %.1f %% of the "
                    "resident memory at 1 h (target < 5 %%)\n",
                    atEnd.HeapNet() - atOneHour->HeapNet(), growth);
        if (growth >= 5.0) ledger_.Fail("memory grew by " + std::to_string(growth) + " % after the first hour");
    } else {
        ledger_.Fail("no memory figure after the first hour (a day of more than 1 hour is needed, and a heap that "
                     "tells what it holds)");
    }
    if (ledger_.Injections() == 0) ledger_.Fail("no fault was injected");
    if (rowsStored_ == 0) ledger_.Fail("no row was stored");

    if (ledger_.Failures().empty()) {
        std::printf("bench_faults: passed\n");
        return 0;
    }
    std::fprintf(stderr, "bench_faults: FAILED, %zu failures:\n", ledger_.Failures().size());
    for (const std::string& why : ledger_.Failures()) std::fprintf(stderr, "  %s\n", why.c_str());
    return 1;
}

int Usage(const char* program, int status)
{
    std::printf("usage: %s [--hours N] [--seed S]\n  --hours N  simulated hours, more than 1 (default 24)\n"
                "  --seed S   the faults' and operations' draw (default: from the clock, printed)\n",
                program);
    return status;
}

}  // namespace
}  // namespace gasmixer::bench

int main(int argc, char** argv)
{
    using namespace gasmixer::bench;
    Options options;
    options.seed = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    for (int i = 1; i < argc; ++i) {
        const bool valued = i + 1 < argc;
        if (std::strcmp(argv[i], "--hours") == 0 && valued && std::atof(argv[i + 1]) > 0) {
            options.hours = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--seed") == 0 && valued) {
            options.seed = std::strtoull(argv[++i], nullptr, 10);
        } else {
            return Usage(argv[0], std::strcmp(argv[i], "--help") == 0 ? 0 : 2);
        }
    }
    std::printf("bench_faults: seed %llu\n", static_cast<unsigned long long>(options.seed));
    try {
        QTemporaryDir scratch;
        if (!scratch.isValid()) throw std::runtime_error("no scratch folder");
        const fs::path folder = scratch.path().toStdString();
        const fs::path oldFolder = fs::current_path();
        fs::current_path(folder);  // the autosaves go to the working folder
        const int status = FaultDay(folder, options).Run();
        fs::current_path(oldFolder);
        return status;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_faults: FAILED: %s\n", error.what());
        return 1;
    }
}
