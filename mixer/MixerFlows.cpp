#include "mixer/Mixer.h"

#include "instruments/VogtlinPort.h"
#include "instruments/VogtlinRegisters.h"
#include "mixer/SafeState.h"
#include "regulation/PulseRegulation.h"

namespace gasmixer {

namespace {

constexpr std::uint32_t TotalizerRegister = RegisterNumber(TVogtlinRegister::Totalizer);
constexpr std::uint32_t PulseSettleMs = 50;

// The register holds kilograms; NaN when the controller did not answer.
double TotalizerGrams(const TSerialResponse& read) { return 1000.0 * static_cast<double>(read.AsFloat); }

}  // namespace

// A link to both controllers on the chosen MFC port, for one operation.
// Without a chosen port every exchange fails quietly, as on the fake port.
TVogtlinPort TMixer::MfcLink() const
{
    TVogtlinPort port;
    port.Port = MfcPort;
    ApplyMfcLineSettings(port);
    return port;
}

// Zeroes both totalizers at the start of a mixture. Value keeps the last
// run's total until the next read.
void TMixer::ResetRetrieveTotalizers()
{
    TVogtlinPort port = MfcLink();
    for (const std::uint32_t address : {1u, 2u}) {
        const TSerialResponse reset =
            NoteMfc(port.WriteF32(address, RegisterNumber(TVogtlinRegister::TotalizerReset), 0.0f));
        // A count not reset goes on from the run before, and so do the rows;
        // the fake port's exchanges fail quietly.
        if (!reset.Status.empty() && MfcWatched())
            view_.Tell(told::DevFeedback{NotConfirmedLine("MFC " + std::to_string(address) + " totalizer reset (" + reset.Status +
                                               "); its total includes what passed before")});
        LinePause(20);
    }
    TotalizerA.StartValue = TotalizerGrams(NoteMfc(port.ReadF32(1, TotalizerRegister)));
    TotalizerA.StartTime = services_.monotonic.Elapsed();
    TotalizerA.Time = TotalizerA.StartTime;
    LinePause(20);
    TotalizerB.StartValue = TotalizerGrams(NoteMfc(port.ReadF32(2, TotalizerRegister)));
    TotalizerB.StartTime = services_.monotonic.Elapsed();
    TotalizerB.Time = TotalizerB.StartTime;
    DeliveryWatchA.Restart();
    DeliveryWatchB.Restart();
}

void TMixer::ReadTotalizers()
{
    TVogtlinPort port = MfcLink();
    TotalizerA.Value = TotalizerGrams(NoteMfc(port.ReadF32(1, TotalizerRegister)));
    TotalizerA.Time = services_.monotonic.Elapsed();
    if (UrgentWaits()) return;
    LinePause(50);
    TotalizerB.Value = TotalizerGrams(NoteMfc(port.ReadF32(2, TotalizerRegister)));
    TotalizerB.Time = services_.monotonic.Elapsed();
    ReadWetTime();
    LinePause(50);
}

// One setpoint per plan; one its controller does not confirm is sent again
// for 10 s, with its alarm.
void TMixer::ConstantFlowA()
{
    if (SetpointASent) return;
    SetMFCFlow(1, RequiredFlowA);
    SetpointASent = true;
}

void TMixer::ConstantFlowB()
{
    if (SetpointBSent) return;
    SetMFCFlow(2, RequiredFlowB);
    SetpointBSent = true;
}

void TMixer::AinBPulse() { PulseStep('A', 1, TotalizerA, RequiredFlowA, PulseExtraA, PulseSetpointA); }

void TMixer::BinAPulse() { PulseStep('B', 2, TotalizerB, RequiredFlowB, PulseExtraB, PulseSetpointB); }

void TMixer::PulseStep(char gas, std::uint32_t address, TTotalizer& totalizer, double requiredFlow, double& extra,
                       float pulseSetpoint)
{
    // A Stop waits: no pulse now.
    if (UrgentWaits()) return;
    TPulseStep step;
    {
        TVogtlinPort port = MfcLink();
        totalizer.Value = TotalizerGrams(NoteMfc(port.ReadF32(address, TotalizerRegister)));
        totalizer.Time = services_.monotonic.Elapsed();
        LinePause(PulseSettleMs);
        step = DecidePulse(
            {gas, totalizer.Value, totalizer.StartTime, services_.monotonic.Elapsed(), requiredFlow, extra, PulseCount});
        // An unread totalizer leaves the counters and the controller as they are.
        if (step.Decided) {
            extra = step.Extra;
            PulseCount = step.PulseCount;
            if (step.PulseMs) {
                SendConfirmed(SetpointCommand(MfcPort, address, pulseSetpoint));
                services_.sleep(*step.PulseMs);
            }
            SendConfirmed(SetpointCommand(MfcPort, address, 0.0));
            LinePause(PulseSettleMs);
        }
    }
    for (const std::string& line : step.Log) view_.Tell(told::DevFeedback{line});
}

void TMixer::SetMFCFlow(std::uint32_t Address, double Flow)
{
    SendConfirmed(SetpointCommand(MfcPort, Address, Flow));
    if (Address == 1 || Address == 2) SetpointSent[Address - 1] = Flow;
    LinePause(20);
}

}  // namespace gasmixer
