/*
 * Turns an evaluated mixture uncertainty into rows of text cells: a header, the correction lines,
 * the budget lines, then two total rows. After the three leading columns, every row carries one
 * pair of cells per species, so all rows line up under the header's ppm and share columns.
 */
#include "uncertainty/BudgetTable.h"

#include "common/TextFormat.h"

namespace gasmixer {
namespace {

std::string Figure(double x) { return FormatGeneral(x, 3, 0); }
// A share of 0.123 reads "12.3 %".
std::string Percent(double share) { return FormatFixed(share * 100, 1) + " %"; }

}  // namespace

std::vector<std::vector<std::string>> BudgetTable(const TMixtureUncertainty& u)
{
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> header{"Input", "u", "Unit"};
    for (const char* species : SpeciesNames) {
        header.push_back(std::string("ppm ") + species);
        header.push_back(std::string("Share ") + species);
    }
    rows.push_back(std::move(header));
    for (const TCorrectionLine& line : u.Corrections) {
        const std::string name = "Correction: " + line.Input + (line.Compensated ? " (compensated)" : "");
        std::vector<std::string> row{name, Figure(line.StandardUncertainty), line.Unit};
        for (const double shift : line.Shift) {
            row.push_back(Figure(shift));
            // A correction has no share of the variance, so its share cell stays empty to keep the
            // columns aligned with the header.
            row.push_back("");
        }
        rows.push_back(std::move(row));
    }
    for (const TBudgetLine& line : u.Budget) {
        std::vector<std::string> row{line.Input, Figure(line.StandardUncertainty), line.Unit};
        for (int s = 0; s < SpeciesCount; ++s) {
            row.push_back(Figure(line.Contribution[s]));
            row.push_back(Percent(u.Share(line, static_cast<TSpecies>(s))));
        }
        rows.push_back(std::move(row));
    }
    // Total rows take their figures from the species results in species order, leave the
    // uncertainty and share cells empty and are always in ppm.
    const auto total = [&](const std::string& name, auto value) {
        std::vector<std::string> row{name, "", "ppm"};
        for (const TSpeciesUncertainty& s : u.Species) {
            row.push_back(Figure(value(s)));
            row.push_back("");
        }
        rows.push_back(std::move(row));
    };
    total("Combined standard uncertainty", [](const TSpeciesUncertainty& s) { return s.Standard; });
    total("Expanded uncertainty (k = " + FormatFixed(CoverageFactor, 0) + ")",
          [](const TSpeciesUncertainty& s) { return s.Expanded; });
    return rows;
}

}  // namespace gasmixer
