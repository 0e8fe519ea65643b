#pragma once

#include "mixer/Mixer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace gasmixer {

// For tests and benches only: the states of a run an operator cannot make
// with the mixer's operations, and its parts too big for the snapshot. The
// mixer must run on the caller's thread.
class MixerTestAccess {
public:
    // As if a mode button or the tick had set it, without their side effects.
    static void ForceMode(TMixer& mixer, TMixerState mode) { mixer.Mode = mode; }
    static void MoveStopDeadline(TMixer& mixer, TDateTime deadline) { mixer.StopDeadline = deadline; }
    static void ForceMixingMethod(TMixer& mixer, std::string method) { mixer.MixingMethod = std::move(method); }
    static void ForceWettingFraction(TMixer& mixer, double fraction) { mixer.WettingFraction = fraction; }
    static void MarkMethodStarted(TMixer& mixer) { mixer.MethodStarted = true; }
    static void MarkSetpointBSent(TMixer& mixer) { mixer.SetpointBSent = true; }
    // What a pulsed method leaves behind halfway: pulses counted, an extra
    // on gas A, both setpoints sent.
    static void LeavePulsingHalfway(TMixer& mixer, std::int32_t pulseCount, double pulseExtraA)
    {
        mixer.PulseCount = pulseCount;
        mixer.PulseExtraA = pulseExtraA;
        mixer.SetpointASent = true;
        mixer.SetpointBSent = true;
    }
    // A totalizer reading in grams since its reset, and the reset's time
    // (monotonic days); gas 'A' or 'B'.
    static void CountGrams(TMixer& mixer, char gas, double grams) { Totalizer(mixer, gas).Value = grams; }
    static void StartTotalizer(TMixer& mixer, char gas, double time) { Totalizer(mixer, gas).StartTime = time; }
    static void ForcePlanText(TMixer& mixer, std::string planText) { mixer.PlanText = std::move(planText); }

    // The table: its cells, as a person could not type them; rows up to
    // `row` are added.
    static const TRecordGrid& RecordGrid(const TMixer& mixer) { return mixer.RecordGrid; }
    static void WriteCell(TMixer& mixer, int column, int row, const std::string& text)
    {
        while (mixer.RecordGrid.RowCount() <= row) mixer.RecordGrid.AddRow();
        mixer.RecordGrid.SetCell(column, row, text);
    }
    static const TColumnInfo& ColumnInfo(const TMixer& mixer) { return mixer.ColumnInfo; }
    // Two columns trade their places in the table.
    static void SwapColumns(TMixer& mixer, int first, int second)
    {
        std::swap(mixer.ColumnInfo[static_cast<std::size_t>(first)].ColID,
                  mixer.ColumnInfo[static_cast<std::size_t>(second)].ColID);
    }

    // The devices and the tick's steps, one at a time, as the tick would.
    static void SetValvePositions(TMixer& mixer, int v1, int v2, int v3, int v4, int v5, int v6)
    {
        mixer.SetValvePositions(v1, v2, v3, v4, v5, v6);
    }
    static void SetMFCFlow(TMixer& mixer, std::uint32_t address, double flow) { mixer.SetMFCFlow(address, flow); }
    static void StartWettingThread(TMixer& mixer) { mixer.StartWettingThread(); }
    static void StopThread(TMixer& mixer) { mixer.StopThread(); }
    static void TakeWorkerResults(TMixer& mixer) { mixer.TakeWorkerResults(); }
    static void StoreData(TMixer& mixer) { mixer.StoreData(); }

    // Null when none runs, or no journal is kept.
    static TThreadWetting* WettingThread(TMixer& mixer) { return mixer.WettingThread.get(); }
    static TRecordJournal* Journal(TMixer& mixer) { return mixer.Journal.get(); }
    // The line the tick and the wetting worker share.
    static RelayLine& RelayBoard(TMixer& mixer) { return mixer.RelayBoard; }

private:
    static TTotalizer& Totalizer(TMixer& mixer, char gas) { return gas == 'A' ? mixer.TotalizerA : mixer.TotalizerB; }
};

}  // namespace gasmixer
