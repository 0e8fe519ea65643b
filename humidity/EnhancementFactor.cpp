#include "humidity/EnhancementFactor.h"

#include <cmath>

namespace gasmixer {
namespace {

// A. L. Buck, "New equations for computing vapor pressure and enhancement
// factor", J. Appl. Meteor. 20 (1981) 1527-1532, in the form of his 1996
// revision: f = 1 + 1e-4 [7.2 + P (0.0320 + 5.9e-6 T^2)], P in hPa, T in ºC,
// for moist air over water from -40 to 50 ºC, within 0.05 % of the virial
// values. Nitrogen, oxygen and argon are air's own components and close to
// it; we count that and the formula's own spread as a limit of ± 0.1 %.
double BuckAirFactor(double temperatureC, double pressureHpa)
{
    return 1 + 1e-4 * (7.2 + pressureHpa * (0.0320 + 5.9e-6 * temperatureC * temperatureC));
}

constexpr double AirLikeLimit = 0.001;

bool AirComponent(const std::string& name) { return name == "N2" || name == "O2" || name == "Ar" || name == "H2O"; }

// Air, its components and their mixtures; the water a humidified gas B
// carries is not the carrier.
bool AirLike(const TCompound& gas)
{
    if (!gas.Mixture || gas.C1Name.empty()) return AirComponent(gas.Name);
    for (int i = 1; i <= 4; ++i)
        if (!gas.SlotName(i).empty() && !AirComponent(gas.SlotName(i))) return false;
    return true;
}

}  // namespace

TEnhancement EnhancementFactor(const TCompound& gasB, double temperatureC, double pressureHpa)
{
    if (!std::isfinite(temperatureC) || !(pressureHpa > 0)) return {};
    const double air = BuckAirFactor(temperatureC, pressureHpa);
    if (AirLike(gasB)) return {air, AirLikeLimit / std::sqrt(3.0), true};
    // Hydrogen, helium and the rest: no formula we can cite. Their excess is
    // no larger than air's (light gases interact less with water), so 1 is
    // counted with the excess up to air's as a one-sided deviation.
    return {1.0, (air - 1) / std::sqrt(3.0), false};
}

TEnhancement EnhancementAt(const TCompound& gasB, double pH2O, double pressureHpa)
{
    if (!(pH2O > 0)) return {};
    return EnhancementFactor(gasB, WaterTemperatureAt(pH2O), pressureHpa);
}

TBubbler BubblerFor(const TCompound& gasB, double pH2O, double pressureHpa, double saturation)
{
    return {pH2O, pressureHpa, saturation, EnhancementAt(gasB, pH2O, pressureHpa).Factor};
}

}  // namespace gasmixer
