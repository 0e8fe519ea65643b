/*
 * Gives the uncertainty of what a stored Dilution row says was produced. It rebuilds the running
 * mixture from the snapshot's method, gases, flow infos and water settings, pairs it with the
 * row's recorded values, and passes both to ProducedUncertainty.
 */
#include "runreport/ProducedUncertainty.h"

#include "gasdata/MolarMasses.h"
#include "mixing/MixingMethods.h"

namespace gasmixer {

std::optional<TMixtureUncertainty> ProducedUncertaintyOf(const MixerSnapshot& mixer, const RecordRow& record,
                                                         const TAccuracySettings& accuracy)
{
    const auto method = FindMixingMethod(mixer.MixingMethod);
    const auto& v = record.Values;
    if (record.Mode != "Dilution" || !method || mixer.GasA.empty() || mixer.GasB.empty() || !v[FieldGasA]
        || !v[FieldGasB])
        return std::nullopt;
    const TRunningMixture running{*method, FindCompound(mixer.GasA), FindCompound(mixer.GasB),
                                  mixer.FlowInfoA, mixer.FlowInfoB, mixer.PH2O, mixer.BubblerPressureHpa,
                                  mixer.Aim.Saturation};
    // A row without an H2O value counts as 0.0 water; a missing gas value has already returned
    // nothing above.
    const TDelivered delivered{*v[FieldGasA], *v[FieldGasB], v[FieldH2O].value_or(0.0), record.MinutesSinceReset, 1};
    return ProducedUncertainty(running, delivered, accuracy);
}

}  // namespace gasmixer
