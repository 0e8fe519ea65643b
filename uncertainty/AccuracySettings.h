#pragma once

namespace gasmixer {

// How a data sheet or certificate states an uncertainty.
enum class TStatedAs {
    Standard,  // one standard uncertainty
    Expanded,  // expanded, coverage factor 2
    Limit,     // ± a with no coverage stated: any value within equally likely
    Included,  // already counted in another input
};

inline constexpr double CoverageFactor = 2.0;

// The standard uncertainty of a value stated as `statedAs`.
double StandardFrom(double stated, TStatedAs statedAs);

// A quantity known only to lie between `low` and `high`, any value within
// equally likely: its estimate is the middle, its standard uncertainty the
// width / sqrt(12).
struct TOneSided {
    double Estimate = 0.0;
    double Standard = 0.0;
};
TOneSided Between(double low, double high);

// One mass flow controller and its totalizer. The defaults are a common
// data-sheet accuracy of a thermal mass flow controller calibrated on its
// gas; a data sheet states it as a limit, with no coverage (GUM 4.3.7), and
// its repeatability likewise.
struct TControllerAccuracy {
    double ReadingPercent = 0.5;       // ± % of reading
    double FullScalePercent = 0.1;     // ± % of full scale
    TStatedAs AccuracyStatedAs = TStatedAs::Limit;
    double RepeatabilityPercent = 0.2; // ± % of reading
    TStatedAs RepeatabilityStatedAs = TStatedAs::Limit;
    // g; the least step of the totalizer's reading. The reading is a 32-bit
    // float of kilograms, whose own step (under 1 µg below 8 g, 0.12 mg past
    // 1 kg) counts where it is coarser.
    double TotalizerResolutionGrams = 0.000001;

    friend bool operator==(const TControllerAccuracy&, const TControllerAccuracy&) = default;
};

// What a cylinder holds. A pure gas is known by its minimum purity: its
// content lies anywhere between that and 1. A premixed gas by its
// certificate: the certified fraction's relative expanded uncertainty
// (k = 2); 1 % is usual for a certified calibration gas mixture.
struct TGasAccuracy {
    double Purity = 0.99999;          // mol/mol, grade 5.0
    double CertifiedPercent = 1.0;    // ± % of the certified fraction, k = 2

    friend bool operator==(const TGasAccuracy&, const TGasAccuracy&) = default;
};

// The bubbler. The thermistor's own tolerance plus the lag of the water
// behind it makes a limit of ± 0.5 ºC. Gas cannot leave the bubbler more than
// saturated; a single bubbler at these flows brings it to at least 98 % of
// saturation. The pressure is a limit too: an entered pressure is a
// barometer's reading, ± 5 hPa. The default one atmosphere is no
// measurement: weather moves a room by ± 30 hPa, and the bubbler sits above
// the room by its water head and what follows it, so it counts ± 35 hPa.
struct TWaterAccuracy {
    double TemperatureLimit = 0.5;    // ± ºC
    double SaturationMinimum = 0.98;  // of full saturation
    double PressureLimitHpa = 5.0;    // ± hPa, a pressure entered
    double UnmeasuredPressureLimitHpa = 35.0;  // ± hPa, while the default stands

    friend bool operator==(const TWaterAccuracy&, const TWaterAccuracy&) = default;
};

// The saturation the bubbler gives, between the least and full.
TOneSided SaturationOf(const TWaterAccuracy& water);

// The share of a pure gas's cylinder that is the gas, between its purity and 1.
TOneSided PurityOf(const TGasAccuracy& gas);

// No pressure was entered while the bubbler's stands at one atmosphere.
bool PressureMeasured(double bubblerPressureHpa);

// The limit of the bubbler pressure: a reading's, or the default's.
double PressureLimitFor(const TWaterAccuracy& water, double bubblerPressureHpa);

struct TAccuracySettings {
    TControllerAccuracy ControllerA;
    TControllerAccuracy ControllerB;
    TGasAccuracy GasA;
    TGasAccuracy GasB;
    TWaterAccuracy Water;
    // A pulsed gas is ahead by up to one pulse: judged over this many minutes
    // for a plan, as long as the run report averages a step.
    double PlanMinutes = 5.0;

    friend bool operator==(const TAccuracySettings&, const TAccuracySettings&) = default;
};

}  // namespace gasmixer
