#pragma once

// The water gas B takes up in the bubbler. Gas leaving it holds water at the
// mole fraction f s p / P: p the vapour pressure of the water, P the total
// pressure over it, s how near saturation the gas comes, f the enhancement
// of water in the carrier. Every part of the
// program that turns wet time, or a wanted water fraction, into moles of
// water goes through these functions.

namespace gasmixer {

inline constexpr double StandardPressureHpa = 1013.25;  // one atmosphere

struct TBubbler {
    double PH2O = 0.0;                         // atm, saturation vapour pressure at the water's temperature
    double PressureHpa = StandardPressureHpa;  // total pressure in the bubbler
    double Saturation = 1.0;                   // share of saturation the gas reaches
    double Enhancement = 1.0;                  // f, of water in the carrier
};

// f s p / P: the largest water fraction the bubbler gives, 0 without a usable pressure.
double SaturatedWaterFraction(const TBubbler& bubbler);

// f s p / (P - f s p): moles of water a dry mole of gas takes through the
// bubbler; 0 without a usable pressure, infinite where the water boils.
double WaterPerDryMole(const TBubbler& bubbler);

// The share of gas B's time in the bubbler that makes water `waterFraction`
// of the mixture of molesA of gas A and molesB of dry gas B (any common
// unit: moles or moles per minute). 0 without water or without gas B; NaN
// where the bubbler gives no water or its water boils.
double WettingShareFor(double waterFraction, double molesA, double molesB, const TBubbler& bubbler);

}  // namespace gasmixer
