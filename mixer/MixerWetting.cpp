#include "mixer/Mixer.h"

namespace gasmixer {

namespace {
constexpr std::chrono::milliseconds StopPoll{250};
constexpr const char* StopCaption = "Waiting valve operations to finish";
}  // namespace

void TMixer::StartWettingThread()
{
    // At most one worker: a running one ends before the next begins.
    StopThread();
    auto thread = std::make_unique<TThreadWetting>(services_.wettingTiming, RelayBoard);
    thread->DesiredWETFractionOfTime = WettingFraction;
    thread->Stop = false;
    thread->LoopTimeS = 3.0;
    WettingThread = std::move(thread);
    WettingThread->Start();
}

void TMixer::TakeWorkerResults()
{
    if (!WettingThread) return;
    const TWettingResults results = WettingThread->TakeResults();
    for (const std::string& line : results.Trace) view_.Tell(told::DevFeedback{line});
}

void TMixer::ReadWetTime()
{
    if (WettingThread) WetTimeOccurred = WettingThread->WetTimeAt(services_.wettingTiming.Elapsed());
}

// Waits for the worker to end, which it does as soon as its exchange in hand
// is over: the valves stay in its last pattern, and the caller sets them for
// its new mode.
void TMixer::StopThread()
{
    if (!WettingThread) return;
    // Asked first: what the view does with the caption can let the worker
    // run on, and it must find the request there.
    WettingThread->RequestStop();
    std::string caption = StopCaption;
    view_.Tell(told::WorkerStopWaiting{caption});
    while (!WettingThread->WaitStopped(std::chrono::milliseconds(0))) {
        caption += '.';
        view_.Tell(told::WorkerStopWaiting{caption});
        TakeWorkerResults();
        WettingThread->WaitStopped(StopPoll);
    }
    TakeWorkerResults();
    ReadWetTime();
    WettingThread.reset();
    MethodStarted = false;
    view_.Tell(told::WorkerStopDone{});
}

}  // namespace gasmixer
