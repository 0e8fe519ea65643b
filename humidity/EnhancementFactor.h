#pragma once

#include "gasdata/MolarMasses.h"
#include "humidity/BubblerWater.h"

// Saturated gas holds slightly more water than an ideal mixture would,
// f s p / P rather than s p / P: the enhancement factor f of the water in the
// carrier, about 1.004 for air at 20 ºC and one atmosphere.

namespace gasmixer {

struct TEnhancement {
    double Factor = 1.0;  // the estimate the plans and the records count on
    // The standard uncertainty of the factor. Where no published formula
    // applies the estimate is 1 and the likely excess lies above it.
    double Standard = 0.0;
    bool Published = false;  // a published formula gives the factor
};

// Of water over liquid water at `temperatureC` in the dry gas B passing the
// bubbler at `pressureHpa`.
TEnhancement EnhancementFactor(const TCompound& gasB, double temperatureC, double pressureHpa);

// The bubbler as the plans and the records count on it for gas B: at the
// saturation given, with the enhancement factor's estimate.
TBubbler BubblerFor(const TCompound& gasB, double pH2O, double pressureHpa, double saturation);

// The enhancement factor at the bubbler's water, whose vapour pressure is pH2O.
TEnhancement EnhancementAt(const TCompound& gasB, double pH2O, double pressureHpa);

}  // namespace gasmixer
