/*
 * Writes a mixture's uncertainty as JSON: the coverage factor, the plan time and one object per
 * species in the order A, B, H2O. A budget array follows, with each line's uncertainty and
 * per-species sensitivities, contributions and shares of the variance. A corrections array then
 * gives each shift and whether it was compensated.
 */
#include "json/UncertaintyJson.h"

namespace gasmixer {
namespace {

// Copies the per-species array into a vector so that AddDoubles can write it in species order.
std::vector<double> PerSpecies(const TPpm& values) { return {values.begin(), values.end()}; }

JsonObjectWriter SpeciesJson(const TSpeciesUncertainty& s)
{
    JsonObjectWriter json;
    json.AddDouble("ppm", s.Ppm);
    json.AddDouble("standard", s.Standard);
    json.AddDouble("expanded", s.Expanded);
    return json;
}

}  // namespace

JsonObjectWriter UncertaintyJson(const TMixtureUncertainty& u, const TAccuracySettings& settings)
{
    JsonObjectWriter json;
    json.AddDouble("coverage_factor", CoverageFactor);
    json.AddDouble("plan_minutes", settings.PlanMinutes);
    json.AddObject("a_ppm", SpeciesJson(u.Species[SpeciesA]));
    json.AddObject("b_ppm", SpeciesJson(u.Species[SpeciesB]));
    json.AddObject("h2o_ppm", SpeciesJson(u.Species[SpeciesH2O]));
    std::vector<JsonObjectWriter> budget;
    for (const TBudgetLine& line : u.Budget) {
        JsonObjectWriter entry;
        entry.AddText("input", line.Input);
        entry.AddText("unit", line.Unit);
        entry.AddDouble("standard_uncertainty", line.StandardUncertainty);
        entry.AddDoubles("sensitivity", PerSpecies(line.Sensitivity));
        entry.AddDoubles("contribution", PerSpecies(line.Contribution));
        TPpm shares{};
        // Shares are not stored on the line; each one is asked of the mixture through Share, once
        // per species.
        for (int s = 0; s < SpeciesCount; ++s) shares[s] = u.Share(line, static_cast<TSpecies>(s));
        entry.AddDoubles("share", PerSpecies(shares));
        budget.push_back(std::move(entry));
    }
    json.AddObjects("budget", budget);
    std::vector<JsonObjectWriter> corrections;
    for (const TCorrectionLine& line : u.Corrections) {
        JsonObjectWriter entry;
        entry.AddText("input", line.Input);
        entry.AddDoubles("shift", PerSpecies(line.Shift));
        entry.AddBool("compensated", line.Compensated);
        entry.AddText("unit", line.Unit);
        entry.AddDouble("standard_uncertainty", line.StandardUncertainty);
        corrections.push_back(std::move(entry));
    }
    json.AddObjects("corrections", corrections);
    return json;
}

}  // namespace gasmixer
