/*
 * Builds the uncertainty of a mixture from either the plan's setpoints or the totalizer masses
 * actually delivered, by filling a mixture point with each gas's metered quantity and the
 * bubbler's state and passing it to EvaluateUncertainty. The plan path gives flows in g/min and a
 * pulse window. The produced path gives grams over the elapsed minutes and recovers the wet share
 * from the counted water. The text helpers then round a value and its expanded uncertainty to the
 * same place and group the digits in threes for the expected line.
 */
#include "uncertainty/MixtureUncertainty.h"

#include "common/TextFormat.h"
#include "regulation/PulseRegulation.h"

#include <cmath>

namespace gasmixer {
namespace {

TMeteredGas Metered(double quantity, double runningFlow, bool pulsed, float pulseSetpoint,
                    const TFlowInfo& info, const TCompound& compound)
{
    TMeteredGas gas;
    gas.Quantity = quantity;
    // A pulsed gas flows at its pulse setpoint while on, so the budget's share of time flowing
    // becomes quantity over that setpoint rather than over the mean flow.
    gas.RunningFlow = pulsed ? pulseSetpoint : runningFlow;
    gas.FullScale = info.MaxOrig > 0 ? info.MaxOrig : info.Max;
    gas.MolarMass = compound.MolarMass;
    gas.Premixed = compound.Mixture;
    gas.Pulsed = pulsed;
    gas.PulseDoseGrams = PulseDoseGrams(pulseSetpoint);
    return gas;
}

// Digits into groups of three, as the memos write them.
std::string Grouped(const std::string& digits)
{
    std::string out;
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A space goes before each digit with a multiple of three digits after it: "1234567"
        // becomes "1 234 567".
        if (i > 0 && (n - i) % 3 == 0) out += ' ';
        out += digits[i];
    }
    return out;
}

std::string FixedGrouped(double value, int decimals)
{
    const std::string text = FormatFixed(std::abs(value), decimals);
    // Only the integer part is grouped, and the sign is put back outside it, so -1234.5 with one
    // decimal reads "-1 234.5".
    const std::size_t point = decimals > 0 ? text.size() - decimals - 1 : text.size();
    return (value < 0 ? "-" : "") + Grouped(text.substr(0, point)) + text.substr(point);
}

}  // namespace

TRunningMixture RunningMixtureOf(const PlanInput& in, const PlanResult& plan)
{
    return {plan.Method, in.CompoundA,         in.CompoundB,         in.FlowInfoA,
            in.FlowInfoB, in.PH2O, in.BubblerPressureHpa, in.Saturation};
}

TPlanAim PlanAimOf(const TAccuracySettings& settings)
{
    return {SaturationOf(settings.Water).Estimate, PurityOf(settings.GasA).Estimate};
}

TMixtureUncertainty PlanUncertainty(const PlanInput& in, const PlanResult& plan, const TAccuracySettings& settings,
                                    TPulseWindow window)
{
    if (!plan.Defined) return {};
    TMixturePoint point;
    point.A = Metered(plan.RequiredFlowA, plan.RequiredFlowA, IsPulseAMethod(plan.Method), PulseSetpointA,
                      in.FlowInfoA, in.CompoundA);
    point.B = Metered(plan.RequiredFlowB, plan.RequiredFlowB, IsPulseBMethod(plan.Method), PulseSetpointB,
                      in.FlowInfoB, in.CompoundB);
    point.PH2O = in.PH2O;
    point.PressureHpa = in.BubblerPressureHpa;
    // Only a humidified method sends part of gas B through the bubbler; otherwise the wet share
    // stays zero and the budget gets no water lines.
    point.WetShare = IsHumidifiedMethod(plan.Method) ? plan.WettingFraction : 0.0;
    point.Saturation = in.Saturation;
    point.PurityA = in.PurityA;
    point.Enhancement = in.Bubbler().Enhancement;
    point.WaterEnhancement = EnhancementAt(in.CompoundB, in.PH2O, in.BubblerPressureHpa);
    point.PulseWindow = window;
    point.Minutes = settings.PlanMinutes;
    return EvaluateUncertainty(point, settings);
}

TMixtureUncertainty ProducedUncertainty(const TRunningMixture& m, const TDelivered& delivered,
                                        const TAccuracySettings& settings)
{
    // A constant gas flowed all the time, at its mean flow.
    const double minutes = delivered.Minutes > 0 ? delivered.Minutes : 0.0;
    // With no minutes the mean flow is zero, and for a gas that is not pulsed the full-scale term
    // of the budget then becomes zero as well.
    const auto meanFlow = [&](double grams) { return minutes > 0 ? grams / minutes : 0.0; };
    TMixturePoint point;
    point.A = Metered(delivered.GramsA, meanFlow(delivered.GramsA), IsPulseAMethod(m.Method), PulseSetpointA,
                      m.FlowInfoA, m.CompoundA);
    point.B = Metered(delivered.GramsB, meanFlow(delivered.GramsB), IsPulseBMethod(m.Method), PulseSetpointB,
                      m.FlowInfoB, m.CompoundB);
    point.PH2O = m.PH2O;
    point.PressureHpa = m.BubblerPressureHpa;
    point.Totalized = true;
    point.Minutes = minutes;
    point.Readings = delivered.Readings;
    // The records give gas B's moles that passed the bubbler its water.
    const double waterMolarMass = FindCompound("H2O").MolarMass;
    const double molesB = delivered.GramsB / m.CompoundB.MolarMass;
    const TBubbler counted = BubblerFor(m.CompoundB, m.PH2O, m.BubblerPressureHpa, m.Saturation);
    const double waterPerMole = WaterPerDryMole(counted);
    point.Saturation = counted.Saturation;
    point.Enhancement = counted.Enhancement;
    point.WaterEnhancement = EnhancementAt(m.CompoundB, m.PH2O, m.BubblerPressureHpa);
    // The wet share is the counted water moles over the water gas B would carry if all of it
    // passed the bubbler: 0.5 mol of water against 2 mol of B at 0.5 mol per mole gives 0.5.
    // Without water, gas B or a positive rate it stays zero.
    if (delivered.GramsWater > 0 && molesB > 0 && waterPerMole > 0)
        point.WetShare = delivered.GramsWater / waterMolarMass / (molesB * waterPerMole);
    return EvaluateUncertainty(point, settings);
}

std::string ValueWithUncertainty(double value, double expanded)
{
    // A zero, negative or non-finite uncertainty gives the value in whole units with "± 0".
    if (!(expanded > 0) || !std::isfinite(expanded)) return FixedGrouped(value, 0) + " ± 0";
    // Two significant digits of the uncertainty decide the last digit shown.
    const int exponent = static_cast<int>(std::floor(std::log10(expanded))) - 1;
    const int decimals = std::max(0, -exponent);
    const double step = std::pow(10.0, exponent);
    // The uncertainty is rounded up, never down. The small offset keeps an exact multiple such as
    // 31.0 from rising to 32 through floating-point error.
    const double roundedU = std::ceil(expanded / step - 1e-9) * step;
    const double roundedValue = std::round(value / step) * step;
    return FixedGrouped(roundedValue, decimals) + " ± " + FixedGrouped(roundedU, decimals);
}

std::string ExpectedLine(const TMixtureUncertainty& u)
{
    std::string parts;
    const auto add = [&](TSpecies s) {
        if (!parts.empty()) parts += ", ";
        parts += ValueWithUncertainty(u.Species[s].Ppm, u.Species[s].Expanded) + " ppm " + SpeciesNames[s];
    };
    // Gas A and water appear only with positive ppm, and gas B appears only when neither does.
    if (u.Species[SpeciesA].Ppm > 0) add(SpeciesA);
    if (u.Species[SpeciesH2O].Ppm > 0) add(SpeciesH2O);
    if (parts.empty()) add(SpeciesB);
    return "Expected: " + parts + " (k = " + FormatFixed(CoverageFactor, 0) + ")";
}

}  // namespace gasmixer
