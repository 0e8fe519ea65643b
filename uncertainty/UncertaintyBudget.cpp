/*
 * Evaluates a mixture point in two stages. Corrected moves each one-sided input (pulse lead,
 * purity, saturation, enhancement) from its nominal value to its estimate, compensated ones first,
 * and records the ppm shift of each step; every sensitivity is taken at the quantities this
 * leaves. BudgetBuilder then adds lines for the controllers, the gas contents and the water, each
 * a standard uncertainty times the model's sensitivities. EvaluateUncertainty sums the squared
 * contributions per species into the combined and expanded uncertainty, and Share divides one
 * line's variance by that sum.
 */
#include "uncertainty/UncertaintyBudget.h"

#include "gasdata/MolarMasses.h"

#include <algorithm>
#include <cmath>

namespace gasmixer {
namespace {

// A limit ± a, any value within equally likely.
double Rectangular(double limit) { return StandardFrom(limit, TStatedAs::Limit); }

// The step of a totalizer reading of `grams`: its own least step, or that of
// the 32-bit float of kilograms it is read as, whichever is coarser.
double ReadingStep(double grams, double resolution)
{
    // Near 20 kg a float's step is 2^-19 kg, about 0.0019 g, so at large totals the float, not the
    // totalizer's resolution, sets the step.
    const float kg = static_cast<float>(grams / 1000);
    const double floatStep = (static_cast<double>(std::nextafter(kg, INFINITY)) - kg) * 1000;
    return std::max(resolution, floatStep);
}

// A pulsed gas of a plan runs ahead of it by between none and one pulse.
bool PulsesAhead(const TMixturePoint& point, const TMeteredGas& gas)
{
    // Totalized grams already hold whatever pulses came, and without minutes a lead in g/min
    // cannot be formed.
    return gas.Pulsed && !point.Totalized && point.Minutes > 0;
}

// Over the first window the lead is one rectangular lead, mean half a pulse;
// over a later one the difference of two: mean none, u = dose / sqrt(6).
TOneSided PulseLead(const TMixturePoint& point, const TMeteredGas& gas)
{
    const TOneSided lead = Between(0, gas.PulseDoseGrams);
    // Dividing by the minutes turns the lead in grams into g/min over the window: a 0.06 g dose
    // over 10 min gives a mean lead of 0.003 g/min on the first window.
    if (point.PulseWindow == TPulseWindow::Later) return {0.0, lead.Standard * std::sqrt(2.0) / point.Minutes};
    return {lead.Estimate / point.Minutes, lead.Standard / point.Minutes};
}

std::string PulseLineName(const TMixturePoint& point, const std::string& gas)
{
    const char* window = point.PulseWindow == TPulseWindow::First ? "first window" : "a later window";
    // The minutes are truncated to whole minutes in the name.
    return "Pulses of " + gas + " (one pulse in " + std::to_string(static_cast<int>(point.Minutes)) + " min, "
           + window + ")";
}

bool Humidified(const TMixturePoint& point) { return point.WetShare > 0 && point.PH2O > 0; }

// Both the correction line and the published budget line of the enhancement use this name, so they
// match in the table.
constexpr const char* EnhancementLine = "Enhancement factor of water";

// The quantities as planned or counted, then each one-sided input moved to
// its estimate in turn, with the shift of the ppm it makes.
struct CorrectedPoint {
    TModelQuantities Quantities;
    std::vector<TCorrectionLine> Lines;
};

// One one-sided input moved from its nominal value to its estimate.
struct PendingCorrection {
    std::string Input;
    // Member pointer into TModelQuantities: applying the correction writes the estimate straight
    // into the matching model quantity.
    double TModelQuantities::*Quantity;
    double Estimate;
    bool Compensated;
    std::string Unit;
    double Standard;
};

std::vector<PendingCorrection> PendingCorrections(const TMixturePoint& point, const TAccuracySettings& settings,
                                                  const TModelQuantities& q)
{
    std::vector<PendingCorrection> pending;
    const auto pulses = [&](const std::string& gas, const TMeteredGas& metered, double TModelQuantities::*flow) {
        const TOneSided lead = PulseLead(point, metered);
        // A later window has a zero mean lead, so it yields no correction, only its budget line.
        if (PulsesAhead(point, metered) && lead.Estimate > 0)
            pending.push_back({"Pulses of " + gas + " ahead of the plan", flow, q.*flow + lead.Estimate, false,
                               "g/min", lead.Standard});
    };
    pulses("A", point.A, &TModelQuantities::QA);
    pulses("B", point.B, &TModelQuantities::QB);
    if (point.A.Quantity > 0 && !point.A.Premixed) {
        const TOneSided content = PurityOf(settings.GasA);
        pending.push_back({"Purity of gas A", &TModelQuantities::ContentA, content.Estimate,
                           point.PurityA == content.Estimate, "1", content.Standard});
    }
    if (point.B.Quantity > 0 && !point.B.Premixed) {
        const TOneSided content = PurityOf(settings.GasB);
        pending.push_back({"Purity of gas B", &TModelQuantities::ContentB, content.Estimate, false, "1",
                           content.Standard});
    }
    if (Humidified(point)) {
        const TOneSided saturation = SaturationOf(settings.Water);
        pending.push_back({"Saturation efficiency", &TModelQuantities::Saturation, saturation.Estimate,
                           point.Saturation == saturation.Estimate, "1", saturation.Standard});
        const TEnhancement& f = point.WaterEnhancement;
        // A factor of exactly one moves nothing, so no correction line is made for it.
        if (f.Factor != 1.0)
            pending.push_back({EnhancementLine, &TModelQuantities::Enhancement, f.Factor,
                               point.Enhancement == f.Factor, "1", f.Standard});
    }
    return pending;
}

// The compensated corrections come first: they lead from the nominal to what
// the plan or the records counted on, and the rest from there to the
// expected, each shift taken where it acts.
CorrectedPoint Corrected(const TMixturePoint& point, const TAccuracySettings& settings)
{
    CorrectedPoint c;
    TModelQuantities& q = c.Quantities;
    q.QA = point.A.Quantity;
    q.QB = point.B.Quantity;
    q.MolarMassA = point.A.MolarMass;
    q.MolarMassB = point.B.MolarMass;
    q.WetShare = point.WetShare;
    q.PH2O = point.PH2O;
    q.PressureHpa = point.PressureHpa;
    std::vector<PendingCorrection> pending = PendingCorrections(point, settings, q);
    // The partition keeps the relative order within each group. The order matters because each
    // shift is taken from where the earlier steps left the quantities.
    std::stable_partition(pending.begin(), pending.end(),
                          [](const PendingCorrection& p) { return p.Compensated; });
    // Carrying before forward chains the shifts, so their sum is the expected ppm minus the
    // nominal.
    TPpm before = ModelPpm(q);
    for (PendingCorrection& p : pending) {
        q.*p.Quantity = p.Estimate;
        const TPpm after = ModelPpm(q);
        TCorrectionLine line{std::move(p.Input), {}, p.Compensated, std::move(p.Unit), p.Standard};
        for (int s = 0; s < SpeciesCount; ++s) line.Shift[s] = after[s] - before[s];
        before = after;
        c.Lines.push_back(std::move(line));
    }
    return c;
}

class BudgetBuilder {
public:
    BudgetBuilder(const TMixturePoint& point, const TAccuracySettings& settings, const TModelQuantities& q)
        : point_(point), settings_(settings), q_(q)
    {
    }

    std::vector<TBudgetLine> Lines()
    {
        Controller("A", point_.A, settings_.ControllerA, TModelInput::QA);
        Controller("B", point_.B, settings_.ControllerB, TModelInput::QB);
        Content("A", point_.A, settings_.GasA, TModelInput::ContentA);
        Content("B", point_.B, settings_.GasB, TModelInput::ContentB);
        if (Humidified(point_)) Water();
        // Moving the lines out means a builder yields them once.
        return std::move(lines_);
    }

private:
    void Add(std::string input, std::string unit, double u, const TPpm& sensitivity)
    {
        TBudgetLine line{std::move(input), std::move(unit), u, sensitivity, {}};
        // Contributions keep the sign of the sensitivity; Variance squares it away.
        for (int s = 0; s < SpeciesCount; ++s) line.Contribution[s] = sensitivity[s] * u;
        lines_.push_back(std::move(line));
    }

    void Controller(const std::string& gas, const TMeteredGas& metered, const TControllerAccuracy& accuracy,
                    TModelInput input)
    {
        if (!(metered.Quantity > 0)) return;
        const TPpm c = ModelSensitivity(q_, input);
        const std::string unit = point_.Totalized ? "g" : "g/min";
        const double q = metered.Quantity;
        const std::string mfc = "MFC " + gas;
        Add(mfc + " accuracy, % of reading", unit,
            StandardFrom(accuracy.ReadingPercent / 100 * q, accuracy.AccuracyStatedAs), c);
        // The full-scale error holds while the gas flows: a pulsed gas flows
        // at its pulse setpoint for quantity / running flow of the time.
        const double flowing = metered.RunningFlow > 0 ? q / metered.RunningFlow : 0.0;
        const double fullScale = point_.Totalized ? metered.FullScale * flowing
                                                  : metered.FullScale * std::min(1.0, flowing);
        Add(mfc + " accuracy, % of full scale", unit,
            StandardFrom(accuracy.FullScalePercent / 100 * fullScale, accuracy.AccuracyStatedAs), c);
        // Repeatability stated as included in the accuracy gets no line of its own.
        if (accuracy.RepeatabilityStatedAs != TStatedAs::Included)
            Add(mfc + " repeatability", unit,
                StandardFrom(accuracy.RepeatabilityPercent / 100 * q, accuracy.RepeatabilityStatedAs), c);
        if (point_.Totalized) {
            const double step = ReadingStep(q, accuracy.TotalizerResolutionGrams);
            // Half a step, treated as rectangular, is the rounding of one reading; a difference of
            // two readings holds two independent roundings, hence the factor of the square root of
            // Readings.
            Add("Totalizer " + gas + " resolution", unit, Rectangular(step / 2) * std::sqrt(point_.Readings), c);
        } else if (PulsesAhead(point_, metered)) {
            Add(PulseLineName(point_, gas), unit, PulseLead(point_, metered).Standard, c);
        }
    }

    void Content(const std::string& gas, const TMeteredGas& metered, const TGasAccuracy& accuracy,
                 TModelInput input)
    {
        if (!(metered.Quantity > 0)) return;
        const TPpm c = ModelSensitivity(q_, input);
        if (metered.Premixed)
            Add("Certified fraction of gas " + gas, "1", accuracy.CertifiedPercent / 100 / CoverageFactor, c);
        else
            Add("Purity of gas " + gas, "1", PurityOf(accuracy).Standard, c);
    }

    void Water()
    {
        const TWaterAccuracy& water = settings_.Water;
        // Temperature acts through the vapour pressure: the PH2O sensitivity times dp/dT at the
        // temperature of that PH2O gives ppm per degree.
        TPpm perDegree = ModelSensitivity(q_, TModelInput::PH2O);
        const double slope = WaterVapourPressureSlope(WaterTemperatureAt(q_.PH2O));
        for (double& c : perDegree) c *= slope;
        Add("Water temperature", "ºC", Rectangular(water.TemperatureLimit), perDegree);
        Add("Saturation efficiency", "1", SaturationOf(water).Standard, ModelSensitivity(q_, TModelInput::Saturation));
        const TEnhancement& f = point_.WaterEnhancement;
        // An enhancement with zero standard uncertainty adds no line.
        if (f.Standard > 0)
            Add(f.Published ? EnhancementLine : "Enhancement factor of water (no formula, 1 counted)", "1", f.Standard,
                ModelSensitivity(q_, TModelInput::Enhancement));
        const std::string pressure = PressureMeasured(q_.PressureHpa) ? "Bubbler pressure"
                                                                        : "Bubbler pressure (not measured)";
        // The pressure limit depends on the settings and on the pressure itself, including whether
        // that pressure counts as measured.
        Add(pressure, "hPa", Rectangular(PressureLimitFor(water, q_.PressureHpa)),
            ModelSensitivity(q_, TModelInput::PressureHpa));
    }

    const TMixturePoint& point_;
    const TAccuracySettings& settings_;
    const TModelQuantities& q_;
    std::vector<TBudgetLine> lines_;
};

}  // namespace

double TMixtureUncertainty::Share(const TBudgetLine& line, TSpecies s) const
{
    const double variance = Species[s].Standard * Species[s].Standard;
    // With zero combined variance the share is 0, not a division by zero.
    return variance > 0 ? line.Variance(s) / variance : 0.0;
}

TMixtureUncertainty EvaluateUncertainty(const TMixturePoint& point, const TAccuracySettings& settings)
{
    TMixtureUncertainty result;
    const CorrectedPoint corrected = Corrected(point, settings);
    // The sensitivities are taken at the corrected quantities, while the point itself still
    // decides which lines apply.
    result.Budget = BudgetBuilder(point, settings, corrected.Quantities).Lines();
    result.Corrections = corrected.Lines;
    // The expected ppm includes every correction, compensated or not.
    const TPpm ppm = ModelPpm(corrected.Quantities);
    for (int s = 0; s < SpeciesCount; ++s) {
        double variance = 0.0;
        for (const TBudgetLine& line : result.Budget) variance += line.Variance(static_cast<TSpecies>(s));
        TSpeciesUncertainty& species = result.Species[s];
        species.Ppm = ppm[s];
        species.Standard = std::sqrt(variance);
        species.Expanded = CoverageFactor * species.Standard;
    }
    return result;
}

}  // namespace gasmixer
