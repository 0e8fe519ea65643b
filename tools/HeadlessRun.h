#pragma once

#include "mixer/Mixer.h"
#include "mixer/MixerView.h"
#include "mixer/ThreadWake.h"
#include "plot/MixtureTrace.h"
#include "program/MixtureProgram.h"
#include "runreport/RunLog.h"
#include "tools/RunOptions.h"
#include "uncertainty/AccuracySettings.h"

#include <atomic>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace gasmixer {

// gasmixer-run's view of the mixer, with no window: the set-up by port and
// gas names, then the program through the mixer's runner. Step changes and
// stored rows go to `out`, the set-up feedback and errors to `err`. The
// set-up and the start run before the mixer has a thread of its own; what
// the mixer tells afterwards comes from its thread.
// "safe;..." or "unsafe;WHAT" on `out`, the same in words on `err`.
void TellOutcome(const CloseOutcome& outcome, std::ostream& out, std::ostream& err);

class HeadlessRun final : public MixerEventHandler<HeadlessRun> {
public:
    // Unsafe: the equipment was not confirmed safe at the end, or a lost line stopped the run.
    enum Status { Succeeded = 0, Failed = 1, BadInput = 2, Unsafe = 3 };

    HeadlessRun(RunOptions options, std::ostream& out, std::ostream& err);

    // The mixer this view watches; set before anything runs.
    void Attach(TMixer& mixer) { mixer_ = &mixer; }

    // Chooses the ports and the gases; false after saying why.
    bool SetUp();
    // Plans and starts the program; false after saying why.
    bool Start(const MixtureProgram& program);
    // Any thread: stops the program, leaves the mixer safe, saves the table
    // and ends the application with the status. Later calls do nothing.
    // Made on the application's thread.
    void Finish(Status status, const std::string& why);
    // On the application's thread: the run ends as by Finish; a signal during
    // the shut-down is only noted.
    void StopBySignal(int signalNumber);

    Status SetUpStatus() const { return status_; }

    // The run report (--report) is written with this accuracy, the window's
    // remembered one, after the table is saved.
    void SetAccuracy(const TAccuracySettings& accuracy) { accuracy_ = accuracy; }

    void On(const told::SetupFeedback& news);
    void On(const told::Error& news);
    void On(const told::GridRowWritten& news);
    void On(const told::RowStored& news);
    void On(const told::ProgramStepStarted& news);
    void On(const told::ProgramEnded& news);
    void On(const told::Saved& news);
    void On(const told::DeliveryAlarmChanged& news);
    void On(const told::MixerAlarmChanged& news);
    void On(const told::StoppedForLostLine& news);
    void On(const told::PlanAdopted& news);
    void On(const told::Ticked&);

private:
    void ChooseSavePath();
    // On the mixer's thread: the shut-down, the save, the report, the exit.
    void Shutdown(TMixer& mixer, Status status);
    // False after saying why not.
    bool WriteReport(const std::string& path);

    RunOptions options_;
    std::ostream& out_;
    std::ostream& err_;
    TMixer* mixer_ = nullptr;
    MixtureProgram program_;
    std::string savePath_;
    std::vector<std::string> lastRow_;  // cells of the row last written
    std::optional<std::string> rowLine_;  // the tick's stored row, told once the tick is over
    bool savedOk_ = false;
    bool finishAfterTick_ = false;
    bool lineLost_ = false;  // the run stopped for a lost line
    std::atomic<bool> finishing_ = false;
    std::atomic<int> exitStatus_ = Succeeded;
    ThreadWake exit_;  // ends the application on the thread that made the run
    Status status_ = Succeeded;
    // The run report's, filled on the mixer's thread.
    TAccuracySettings accuracy_;
    TRunLog runLog_;
    TMixtureTrace trace_;
    double requestedA_ = 0.0;
    double requestedH2O_ = 0.0;
};

}  // namespace gasmixer
