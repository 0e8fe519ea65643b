#pragma once

#include "common/DateTime.h"
#include "common/MonotonicClock.h"
#include "common/Pause.h"
#include "common/WorkerTiming.h"
#include "instruments/HeldLine.h"
#include "gasdata/FlowInfo.h"
#include "gasdata/MolarMasses.h"
#include "mixer/FakePort.h"
#include "mixer/MixerAlarms.h"
#include "mixer/MixerCommands.h"
#include "mixer/GasBLimit.h"
#include "mixer/MixerState.h"
#include "mixer/MixerView.h"
#include "mixer/RelayLine.h"
#include "mixer/ThreadWetting.h"
#include "mixer/ConfirmedCommand.h"
#include "mixer/Totalizer.h"
#include "mixing/MixturePlanner.h"
#include "records/AtomicFileWriter.h"
#include "records/BackgroundWriter.h"
#include "records/ColumnInfo.h"
#include "records/EquipmentRecord.h"
#include "records/RecordGrid.h"
#include "records/RecordJournal.h"
#include "regulation/DeliveryWatch.h"
#include "regulation/LineWatch.h"
#include "regulation/MethodActions.h"
#include "regulation/WettingDrawing.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace gasmixer {

class TVogtlinPort;
class ProgramRunner;

// What the mixer takes from outside, so that tests can stand in for the
// clocks, the long waits, the schematic's draw and the worker's time.
struct MixerServices {
    // The time of day, for what a person reads: the Time column, file names,
    // the automatic stop's deadline.
    const Clock& clock;
    // Every duration and elapsed time.
    const MonotonicClock& monotonic = SystemMonotonicClock::Instance();
    // The long waits of the tick: the flush steps and the pulse lengths.
    std::function<void(std::uint32_t ms)> sleep = Pause;
    // The short pauses between the tick's exchanges, which give the
    // controllers time to take a write; tests that step time leave them out.
    std::function<void(std::uint32_t ms)> linePause = Pause;
    // A uniform integer from 1 to 99: the schematic's wet/dry drawing.
    std::function<int()> drawPercent = UniformPercentDraw{};
    WorkerTiming& wettingTiming = SystemWorkerTiming::Instance();
    // Where saves write their file; tests put failing file systems here.
    FileWriter writeFile = WriteFileAtomically;
    // The folder of the record journal; empty keeps no journal.
    std::string journalFolder = DefaultJournalFolder();
};

// The mixer: the run's state, the operator's operations, the control tick,
// the wetting worker and the set-up's exchanges. The run state is the one
// its snapshot shows, kept here as the mixer's own. Everything here but Post
// runs on one thread, the mixer's, which owns the MFC line and sends the
// relay board's commands through the one RelayLine the worker shares.
class TMixer : private TRunState {
public:
    TMixer(MixerServices services, MixerView& view);
    // Stops a running worker before the line it uses goes; the shut-down of
    // the valves is Close's.
    ~TMixer();
    TMixer(const TMixer&) = delete;
    TMixer& operator=(const TMixer&) = delete;

    // ---- Commands from other threads
    // Any thread: queued, and run between ticks. A Stop or the close cuts
    // the tick in hand short: it skips its remaining waits and exchanges.
    void Post(MixerCommand command);
    // The same, and `reply` is called on the mixer's thread with what it left.
    void Post(MixerCommand command, CommandReply reply);
    // A task of whoever hosts the mixer (its thread, gasmixer-run's
    // shut-down) or of a test, queued with the commands.
    using Command = std::function<void(TMixer&)>;
    void Post(Command command);
    // A task that makes the mixer safe: as an urgent command.
    void PostUrgent(Command command);
    // Called with every post, from the posting thread: the host wakes the
    // mixer's thread.
    void SetWake(std::function<void()> wake);
    // Runs the queued commands; on the mixer's thread, outside a tick.
    void RunPending();
    bool Ticking() const { return ticking_; }

    // ---- The operator's operations; a program presses them too, and says so
    void ButtonStopClick(TransitionCause cause = TransitionCause::Operator);
    void ButtonFlushClick(TransitionCause cause = TransitionCause::Operator);
    void ButtonBypassClick(TransitionCause cause = TransitionCause::Operator);
    void ButtonDilutionClick(const MixtureRequest& request, TransitionCause cause = TransitionCause::Operator);
    void ButtonAddToCounterClick();
    // The shut-down: the program ended, the worker stopped, valves closed and
    // setpoints 0 as far as the equipment was validated, each sent again until
    // confirmed or 10 s have passed; no tick runs after it. Told to the view
    // too. A second call returns the first's outcome.
    CloseOutcome Close();

    // ---- What the window's fields set
    void SetStoreInterval(int minutes) { StoreIntervalMinutes = minutes; }
    void SetCounterHours(double hours) { CounterHours = hours; }
    void SetAutosavePrefix(std::string prefix) { AutosavePrefix = std::move(prefix); }
    // Seconds a line may be lost before the mixer goes to Standby; 0 never.
    void SetLineLostStop(int seconds) { lineLostStopS_ = seconds; }
    void SetBubblerPressure(double hPa) { BubblerPressureHpa = hPa; }
    // The estimates of the operator's accuracy settings that the plans aim
    // with; the records count the water at its saturation.
    void SetPlanAim(const TPlanAim& aim) { Aim = aim; }
    void SetGasBLimit(double value, double minimum, double maximum);
    // A preview was shown: the table marks it, and saves carry its text.
    void PreviewShown(std::string planText);

    // ---- Set-up
    // The ports are the mixer's from its validation on: while it runs, or its
    // worker does, they stay, and false says so.
    bool ChoosePorts(std::string relayPort, std::string mfcPort);
    // The operator's port click: those ports, validated.
    void ValidatePorts(std::string relayPort, std::string mfcPort);
    // A mode other than Standby runs, or the wetting worker does.
    bool Running() const;
    // The relay board's link test and the controllers' identification, on
    // the chosen ports; a line without a port fails, and the feedback says
    // so. On the fake ports, the imaginary mixer.
    void Validate();
    // Switches controller `address` to the gas's table and reads its range;
    // the imaginary mixer (gas A with the fake relay port, gas B with both
    // fake) has its own gases whatever the list says.
    void ChooseGas(int address, const std::string& gas);
    // The same, the imaginary mixer as the window's lists show it.
    void ChooseGas(int address, const std::string& gas, bool imaginary);
    void ForgetGases();
    // The bubbler's water; the last reading stands when the board is silent.
    // forEdit: asked for by a change of the ppm fields.
    void ReadWaterTemperature(bool forEdit = false);

    // ---- The control tick, every 250 ms
    void Timer1Timer();

    // ---- Saving: the table is written by a worker from a snapshot, and its
    // end told at a later tick.
    void Save(const std::string& Path);
    void Autosave();
    // Waits for the saves asked so far and tells their end.
    void FinishSaves();

    // ---- Journals of earlier runs
    // Removes those the retention lets go, then tells the view of each run
    // that ended without its table saved.
    void LookAfterJournals();
    // Saves the table a run's journal holds, as that run would have saved it.
    void RecoverRun(const std::string& journalPath, const std::string& savePath);
    // The operator does not want it: not offered again.
    void DeclineRun(const std::string& journalPath);
    // Tells the view of each earlier run that ended without closing its mixer.
    void LookAfterUnclosedEquipment();
    // Sends such a run's equipment the safe state; once confirmed, its record goes.
    void MakeEquipmentSafe(const OpenEquipment& equipment);
    // The operator does not want it: not offered again.
    void ForgetUnclosedEquipment(const OpenEquipment& equipment);

    // The mixture program on this mixer.
    ProgramRunner& Runner() { return *runner_; }

    MixerSnapshot Snapshot() const;
    // Tells the view the state as it is now.
    void TellState();
    MixerView& View() { return view_; }
    const Clock& WallClock() const { return services_.clock; }
    const MonotonicClock& Monotonic() const { return services_.monotonic; }
    bool BothPortsFake() const;
    // The planner's input for a request, with this mixer's gases, controllers and water.
    PlanInput PlanInputFor(const MixtureRequest& request) const;
    // The bubbler as the plans and the records count on it.
    using TRunState::Bubbler;

private:
    // Tests and benches make the states an operator cannot, by name.
    friend class MixerTestAccess;

    // What a posted command does; `answer` is filled when a reply waits.
    void Execute(const MixerCommand& command, CommandResult* answer);
    // The Debug tab's line for a command from another sender than the window.
    void TellFrom(const std::string& from, const std::string& what);

    // ---- Devices, as the tick and the operations use them; tests reach them
    // through MixerTestAccess
    void SetValvePositions(int iV1O, int iV2O, int iV3O, int iV4O, int iV5O, int iV6O);
    void SetMFCFlow(std::uint32_t Address, double Flow);
    void ResetRetrieveTotalizers();
    void ReadTotalizers();
    void ConstantFlowA();
    void ConstantFlowB();
    void AinBPulse();
    void BinAPulse();
    void StartWettingThread();
    void StopThread();
    // The worker's trace lines so far; each tick begins with it.
    void TakeWorkerResults();
    // The wet time up to now. Taken with the totalizers, so that a row counts
    // gas B and the water it carried over the same time.
    void ReadWetTime();
    void StoreData();

    // ---- The state of a run beyond what the snapshot shows
    TMixerState PreviousMode = TMixerState::Unknown;
    std::unique_ptr<TThreadWetting> WettingThread;
    TColumnInfo ColumnInfo{};
    TRecordGrid RecordGrid{RecordColumnCount};
    std::unique_ptr<TRecordJournal> Journal;
    TDeliveryWatch DeliveryWatchA{'A'};
    TDeliveryWatch DeliveryWatchB{'B'};
    int StoreIntervalMinutes = 1;  // as the window's field holds it
    std::string AutosavePrefix = "Filename";
    RelayLine RelayBoard;
    // Each validated line stays open until it fails a validation or the
    // mixer closes, so no client of this process, or other program, can take
    // its descriptor or its device.
    std::unique_ptr<TLineHold> relayHold_;
    std::unique_ptr<TLineHold> mfcHold_;

    void EnterMode(TMixerState mode, const char* status, TransitionCause cause);
    // The one writer of Mode: the status line (unless null), the program and
    // the view are told.
    void SetMode(TMixerState mode, const char* status, TransitionCause cause);
    // The automatic stop, `hours` from now on both clocks.
    void ArmAutomaticStop(double hours);
    struct Adoption {
        std::vector<std::string> Report;
        int GasAPpm = 0;
        int H2OPpm = 0;
        bool Defined = false;
    };
    Adoption Calculate(const MixtureRequest& request);
    void MarkGridReset();
    // The pause between exchanges of the tick and of the set-up, skipped when
    // an urgent command waits.
    void LinePause(std::uint32_t ms);
    bool UrgentWaits() const { return urgent_; }
    void BypassStep();
    // Valves closed and setpoints 0, as Standby holds them.
    void HoldStandby();
    // The flush, one phase at a time: each tick looks whether the phase's
    // time is up, so a command in between acts at the next tick.
    void FlushStep();
    void EnterFlushPhase(const char* status, std::array<int, 6> valves, std::uint32_t lengthMs);
    void DilutionStep();
    // Each gas's delivery over the last minute against the running method's.
    void WatchDelivery(const TMethodActions& method);
    void WatchGas(TDeliveryWatch& watch, const TTotalizer& totalizer, double flow, bool pulsed, float pulseSetpoint);
    // No mixture runs: the alarms end.
    void EndDeliveryWatch();
    void PulseStep(char gas, std::uint32_t address, TTotalizer& totalizer, double requiredFlow, double& extra,
                   float pulseSetpoint);
    CloseOutcome CloseValvesAndSetpoints();
    // Validates the lines asked for, on the ports chosen; an empty port is
    // never asked for.
    void ValidateLines(bool relay, bool mfc);
    bool MayOpen(const std::string& port);
    void TestRelayBoard();
    void ValidateMFC();
    // A read of the set-up, with the line's pause after it. A reply that came
    // while this thread waited for its turn on a busy machine can be past its
    // wait: a read that failed is asked once more, as the operator's second
    // click would. One that answered stands.
    TSerialResponse SetupRead(const std::function<TSerialResponse()>& read);
    // Nothing when the controller did not take the gas's table.
    std::optional<TFlowInfo> MinMaxFlow(std::uint32_t Address, const std::string& gas, int table,
                                        std::optional<TGasBLimitRange>& range);
    // A command of the set-up sent again until confirmed, as the tick's are;
    // an urgent command ends the tries.
    RetryTiming SetupRetry();
    void ApplyGasBLimitRange(const TGasBLimitRange& range);
    TVogtlinPort MfcLink() const;
    std::string GridLineOfRow(int row) const;
    void WriteGridRow(int row, const std::vector<std::string>& cells);
    void OpenJournal();
    // The plan text saves carry from now on, told to the journal.
    void AdoptPlanText(std::string planText);
    void SaveTable(const std::string& path, TBackgroundWriter::Done done);
    void TellSaved(const std::string& path, bool ok);
    // ---- Commands confirmed, lines watched
    bool RelayWatched() const;
    bool MfcWatched() const;
    // Sends a command to its output. One its reply does not confirm raises
    // its alarm and is sent again each tick for up to 10 s; a later command to
    // the output replaces it.
    void SendConfirmed(ConfirmedCommand command);
    // The commands of the safe state still unconfirmed, told on the Debug tab.
    void TellPending(const std::vector<std::string>& pending);
    void RetryUnconfirmed();
    TSerialResponse NoteMfc(TSerialResponse response);
    void WatchLines();
    void RestartLineWatch();
    // The validated equipment, kept in the state folder until a safe close.
    void RecordEquipment();
    void KeepValidatedLinesOpen();
    void RaiseAlarm(const std::string& key, AlarmKind kind, const std::string& line);
    void EndAlarm(const std::string& key, const std::string& line);

    // The gases a row is computed with: those of the running plan, which a
    // change or a clear of the selection does not touch; before the first
    // plan, the chosen ones.
    struct RecordGases {
        std::string GasBEntry;  // the gas B list entry
        std::string CompoundA;
        std::string CompoundB;
    };
    RecordGases GasesOfRows() const;

    MixerServices services_;
    MixerView& view_;
    std::optional<RecordGases> planGases_;
    std::unique_ptr<ProgramRunner> runner_;
    TBackgroundWriter saver_{services_.writeFile};
    std::mutex commandsMutex_;
    std::deque<Command> commands_;
    std::function<void()> wake_;
    bool ticking_ = false;
    std::atomic<bool> urgent_ = false;  // an urgent command waits
    bool runningCommands_ = false;
    bool unknownMethodReported_ = false;  // since the last "Apply Mixture"
    std::optional<CloseOutcome> closed_;  // once the shut-down is over
    struct Unconfirmed {
        ConfirmedCommand Command;
        double FirstSent = 0.0;  // monotonic days
    };
    std::map<std::string, Unconfirmed> unconfirmed_;  // by output
    std::map<std::string, StandingAlarm> alarms_;     // the equipment's, by key
    std::map<char, StandingAlarm> deliveryAlarms_;    // by gas
    TLineWatch mfcWatch_{"MFC line"};
    TLineWatch relayWatch_{"Relay board"};
    LineExchanges mfcExchanges_;
    int lineLostStopS_ = 30;
    enum class FlushPhase { Start, Bypass, Bubbler, Dry };
    FlushPhase flushPhase_ = FlushPhase::Start;
    double flushPhaseEnd_ = 0.0;        // monotonic days
    double stopDeadlineMonotonic_ = 0.0;
    std::unique_ptr<TEquipmentRecord> equipmentRecord_;
    bool waterReadOnce_ = false;  // the board has answered a water reading
};

}  // namespace gasmixer
