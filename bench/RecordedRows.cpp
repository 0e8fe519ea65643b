/*
 * Counts the stored rows of a saved table file or of a record journal, leaving out rows whose Mode
 * cell reads Reset. Both read the whole file, find the header line and its rows, and hand them to
 * StoredRows, which locates the Mode column with Cells.
 */
#include "bench/RecordedRows.h"

#include "records/JournalText.h"
#include "records/RecordFile.h"

#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

namespace gasmixer::bench {
namespace {

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> Cells(std::string_view line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    std::vector<std::string> cells;
    for (std::size_t from = 0;;) {
        const std::size_t semicolon = line.find(';', from);
        // When no semicolon is left, semicolon - from is huge and substr clamps it to the rest of
        // the line, so the last cell is still taken: " a ; b;" gives a, b and an empty cell.
        std::string_view cell = line.substr(from, semicolon - from);
        while (!cell.empty() && cell.front() == ' ') cell.remove_prefix(1);
        while (!cell.empty() && cell.back() == ' ') cell.remove_suffix(1);
        cells.emplace_back(cell);
        if (semicolon == std::string_view::npos) return cells;
        from = semicolon + 1;
    }
}

// Rows under a header line, those the header's Mode column marks Reset left out.
int StoredRows(std::string_view header, const std::vector<std::string>& rows)
{
    const std::vector<std::string> names = Cells(header);
    std::size_t mode = 0;
    while (mode < names.size() && names[mode] != "Mode") ++mode;
    if (mode == names.size()) return -1;
    int stored = 0;
    for (const std::string& row : rows) {
        const std::vector<std::string> cells = Cells(row);
        // A row too short to reach the Mode column counts as stored.
        if (mode >= cells.size() || cells[mode] != "Reset") ++stored;
    }
    return stored;
}

}  // namespace

int SavedTableRows(const std::string& path)
{
    std::istringstream in(ReadWhole(path));
    std::string line;
    // Cells always yields at least one cell, so front() is valid. Lines are skipped up to the
    // separator; if there is none, the header read below fails and -1 results.
    while (std::getline(in, line) && Cells(line).front() != RecordFileSeparatorLine) {}
    std::string header;
    if (!std::getline(in, header)) return -1;
    std::vector<std::string> rows;
    while (std::getline(in, line)) {
        // Lines holding only semicolons, CRs and spaces are empty table lines, not rows.
        if (line.find_first_not_of(";\r ") != std::string::npos) rows.push_back(line);
    }
    return StoredRows(header, rows);
}

int JournalRows(const std::string& path)
{
    const JournalContent journal = ReadJournalText(ReadWhole(path));
    if (journal.HeaderLine.empty()) return -1;
    return StoredRows(journal.HeaderLine, journal.Rows);
}

}  // namespace gasmixer::bench
