/*
 * Builds the planner's input from a mixer snapshot. The request overload balances the gas A and
 * water ppm against the snapshot's bubbler. It then hands them to the fraction overload, which
 * wraps them with the snapshot's gases, controllers, water and previous wetting fraction.
 */
#include "mixer/MixturePlanInput.h"

#include "mixing/PlanEquipment.h"

namespace gasmixer {

PlanInput MixturePlanInput(const MixerSnapshot& mixer, const TFractions& fractions, double gasBLimit)
{
    return PlanInputOn({mixer.GasA, mixer.GasB, mixer.FlowInfoA, mixer.FlowInfoB, mixer.PH2O, mixer.WettingFraction,
                        mixer.BubblerPressureHpa, mixer.Aim},
                       fractions, gasBLimit);
}

PlanInput MixturePlanInput(const MixerSnapshot& mixer, int gasAPpm, int h2oPpm, std::optional<double> gasBLimit)
{
    // A request without its own gas B limit takes the snapshot's GasBLimit.
    return MixturePlanInput(mixer,
                            BalanceRequest(gasAPpm, h2oPpm, mixer.Bubbler(), mixer.UncappedWater),
                            gasBLimit.value_or(mixer.GasBLimit));
}

}  // namespace gasmixer
