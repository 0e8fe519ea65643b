/*
 * Converts stated uncertainties to standard ones. It models bounded quantities as uniform, with
 * the midpoint as estimate and width/sqrt(12) as the standard uncertainty.
 */
#include "uncertainty/AccuracySettings.h"

#include "humidity/BubblerWater.h"

#include <cmath>

namespace gasmixer {

double StandardFrom(double stated, TStatedAs statedAs)
{
    switch (statedAs) {
    case TStatedAs::Standard: return stated;
    case TStatedAs::Expanded: return stated / CoverageFactor;
    // A limit of ±a is uniform over width 2a, and 2a/sqrt(12) = a/sqrt(3).
    case TStatedAs::Limit: return stated / std::sqrt(3.0);
    case TStatedAs::Included: return 0.0;
    }
    return stated;
}

TOneSided Between(double low, double high) { return {(low + high) / 2, (high - low) / std::sqrt(12.0)}; }

TOneSided SaturationOf(const TWaterAccuracy& water) { return Between(water.SaturationMinimum, 1); }

TOneSided PurityOf(const TGasAccuracy& gas) { return Between(gas.Purity, 1); }

// Exact comparison: only the default value counts as unmeasured, so typing 1013.25 by hand is
// treated as no measurement.
bool PressureMeasured(double bubblerPressureHpa) { return bubblerPressureHpa != StandardPressureHpa; }

double PressureLimitFor(const TWaterAccuracy& water, double bubblerPressureHpa)
{
    return PressureMeasured(bubblerPressureHpa) ? water.PressureLimitHpa : water.UnmeasuredPressureLimitHpa;
}

}  // namespace gasmixer
