#include "humidity/BubblerWater.h"

#include <cmath>
#include <limits>

namespace gasmixer {
namespace {

double PressureAtm(const TBubbler& b) { return b.PressureHpa / StandardPressureHpa; }

bool Usable(const TBubbler& b) { return b.PressureHpa > 0 && b.PH2O > 0 && b.Saturation > 0 && b.Enhancement > 0; }

// The partial pressure of the water in the gas leaving the bubbler, atm.
double WaterPressure(const TBubbler& b) { return b.Enhancement * b.Saturation * b.PH2O; }

}  // namespace

double SaturatedWaterFraction(const TBubbler& b)
{
    if (!Usable(b)) return 0.0;
    return WaterPressure(b) / PressureAtm(b);
}

double WaterPerDryMole(const TBubbler& b)
{
    if (!Usable(b)) return 0.0;
    const double water = WaterPressure(b);
    const double dry = PressureAtm(b) - water;
    return dry > 0 ? water / dry : std::numeric_limits<double>::infinity();
}

double WettingShareFor(double waterFraction, double molesA, double molesB, const TBubbler& b)
{
    if (!(waterFraction > 0) || !(molesB > 0)) return 0.0;
    // nW / (nA + nB + nW) = x  gives  nW = x (nA + nB) / (1 - x).
    const double molesWater = waterFraction * (molesA + molesB) / (1 - waterFraction);
    const double perDryMole = WaterPerDryMole(b);
    // Boiling water, or no usable bubbler: no share of the time gives it.
    if (!std::isfinite(perDryMole) || !(perDryMole > 0)) return std::numeric_limits<double>::quiet_NaN();
    return molesWater / (molesB * perDryMole);
}

}  // namespace gasmixer
