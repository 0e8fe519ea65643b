/*
 * Turns the text of a program file into a MixtureProgram and writes one back as text. ParseProgram
 * splits the text into lines, skips comments and empty rows, checks the header and reads its
 * options, and keeps each step row with its line number. ParseProgramRows then parses each row
 * with ParseStep and runs CheckOrder for the rules that span rows. Helpers report faults by
 * throwing RowError, and the two public parsers catch it and pair it with a line. WriteProgram
 * builds the header, adds only the options that are needed, and writes each field through
 * ProgramField.
 */
#include "program/ProgramFile.h"

#include "mixing/FractionBalance.h"
#include "program/ProgramSchedule.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace gasmixer {

namespace {

// FieldNames must stay in ProgramColumn order, because ParseStep indexes fields by those columns
// and the header check compares them position by position.
constexpr int FieldCount = ProgramColumnCount;
constexpr std::array<std::string_view, FieldCount> FieldNames{"step", "a_ppm", "h2o_ppm", "b_limit",
                                                               "minutes"};
constexpr std::string_view RampStepOption = "ramp_step";
constexpr std::string_view PressureOption = "pressure_hpa";
constexpr int MostPasses = 10000;
// Bounds what a run keeps in memory and what the plan check plans.
constexpr long long MostScheduledSteps = 100000;

// Only spaces, tabs, CR and LF are trimmed, so the CR left by CRLF line ends is dropped with the
// rest.
std::string_view Trim(std::string_view s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

std::string Lower(std::string_view s)
{
    std::string out(s);
    // Each char is cast to unsigned char first, because passing tolower a negative char is
    // undefined.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Always yields at least one field, and a trailing ';' adds an empty one; "mixture; 5 ;" gives
// "mixture", "5" and "".
std::vector<std::string> SplitFields(std::string_view line)
{
    std::vector<std::string> fields;
    for (;;) {
        const auto semicolon = line.find(';');
        fields.emplace_back(Trim(line.substr(0, semicolon)));
        if (semicolon == std::string_view::npos) return fields;
        line.remove_prefix(semicolon + 1);
    }
}

// A spreadsheet writes empty rows as ";;;;".
bool AllEmpty(const std::vector<std::string>& fields)
{
    return std::all_of(fields.begin(), fields.end(), [](const std::string& f) { return f.empty(); });
}

// Thrown by the row and header parsers and caught by ParseProgram or ParseProgramRows, which add
// the line number.
struct RowError {
    std::string Reason;
};

// Case-insensitive: the lowered name is compared with StepKindName, so "Mixture" matches wherever
// that name is lowercase.
std::optional<StepKind> KindNamed(const std::string& name)
{
    for (StepKind kind : {StepKind::Mixture, StepKind::Ramp, StepKind::Flush, StepKind::Bypass, StepKind::Stop,
                          StepKind::Hold, StepKind::Repeat})
        if (Lower(name) == StepKindName(kind)) return kind;
    return std::nullopt;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// The whole field must be a number. "12x", "" and "+5" fail because from_chars takes no plus sign,
// and a value out of int range fails too.
bool ParseWhole(const std::string& field, int& value)
{
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    return ec == std::errc{} && end == field.data() + field.size();
}

int ParsePpm(const std::string& field, std::string_view name, const std::string& kindName)
{
    if (field.empty()) throw RowError{"a " + kindName + " needs " + std::string(name)};
    int value = -1;
    if (!ParseWhole(field, value) || value < 0 || value > WholeMixturePpm)
        throw RowError{std::string(name) + " " + Quoted(field) +
                       " is not a whole number of ppm from 0 to 1000000"};
    return value;
}

// Passes counts every run, so 1 runs the block once and adds nothing.
int ParsePasses(const std::string& field)
{
    if (field.empty()) throw RowError{"repeat needs how many times in all, as its second field"};
    int value = 0;
    if (!ParseWhole(field, value) || value < 1 || value > MostPasses)
        throw RowError{"repeat " + Quoted(field) + " is not a whole number of times from 1 to " +
                       std::to_string(MostPasses)};
    return value;
}

// Both ends of the range are included, and the error names the first column that is not empty.
void RefuseFields(const std::vector<std::string>& fields, int from, int to, const std::string& kindName)
{
    for (int c = from; c <= to; ++c)
        if (!fields[static_cast<std::size_t>(c)].empty())
            throw RowError{kindName + " takes no " + std::string(FieldNames[static_cast<std::size_t>(c)])};
}

double ParseDecimal(const std::string& field, std::string_view name)
{
    double value = 0.0;
    // The fixed format ignores the locale and stops at an exponent, so "1e3" leaves "e3" unread
    // and is refused. isfinite refuses "inf" and "nan", which from_chars accepts.
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value,
                                           std::chars_format::fixed);
    if (ec != std::errc{} || end != field.data() + field.size() || !std::isfinite(value)) {
        std::string reason = std::string(name) + " " + Quoted(field) + " is not a number";
        if (field.find(',') != std::string::npos) reason += "; the decimal separator is a point";
        throw RowError{reason};
    }
    return value;
}

ProgramStep ParseStep(const std::vector<std::string>& fields)
{
    // Extra columns are accepted only while they are empty, as a spreadsheet may add. Seven fields
    // whose last two are empty pass, and fewer than five fail.
    if (fields.size() < FieldCount ||
        std::any_of(fields.begin() + FieldCount, fields.end(), [](const std::string& f) { return !f.empty(); }))
        throw RowError{"expected 5 fields separated by ';', found " + std::to_string(fields.size())};
    const std::optional<StepKind> kind = KindNamed(fields[StepColumn]);
    if (!kind)
        throw RowError{"unknown step " + Quoted(fields[StepColumn]) +
                       "; a step is mixture, ramp, flush, bypass, stop, hold or repeat"};
    ProgramStep step;
    step.Kind = *kind;
    const std::string kindName(StepKindName(step.Kind));

    // A hold has no duration, so its Minutes stays 0.
    if (step.Kind == StepKind::Hold) {
        RefuseFields(fields, GasAColumn, MinutesColumn, kindName);
        return step;
    }
    // A repeat keeps its count in the a_ppm column, and WriteProgram puts it back there.
    if (step.Kind == StepKind::Repeat) {
        step.Passes = ParsePasses(fields[GasAColumn]);
        RefuseFields(fields, H2OColumn, MinutesColumn, kindName);
        return step;
    }
    if (step.Kind == StepKind::Mixture || step.Kind == StepKind::Ramp) {
        step.GasAPpm = ParsePpm(fields[GasAColumn], "a_ppm", kindName);
        step.H2OPpm = ParsePpm(fields[H2OColumn], "h2o_ppm", kindName);
        if (step.GasAPpm + step.H2OPpm > WholeMixturePpm)
            throw RowError{"a_ppm and h2o_ppm add up to more than 1000000"};
        // An empty b_limit leaves GasBLimit unset, which keeps whatever limit is already in use.
        // Zero and negative limits are refused.
        if (!fields[GasBLimitColumn].empty()) {
            step.GasBLimit = ParseDecimal(fields[GasBLimitColumn], "b_limit");
            if (!(*step.GasBLimit > 0.0)) throw RowError{"b_limit must be more than 0 g/min"};
        }
    } else {
        // Flush, bypass and stop take only minutes.
        RefuseFields(fields, GasAColumn, GasBLimitColumn, kindName);
    }
    if (fields[MinutesColumn].empty()) throw RowError{kindName + " needs its minutes"};
    step.Minutes = ParseDecimal(fields[MinutesColumn], "minutes");
    // Zero minutes passes here, and CheckOrder decides where a step of no time may stand.
    if (step.Minutes < 0.0) throw RowError{"minutes must not be negative"};
    if (step.Kind == StepKind::Ramp && step.Minutes == 0.0) throw RowError{"a ramp needs more than 0 minutes"};
    return step;
}

struct HeaderOptions {
    double RampStep = DefaultRampStepMinutes;
    std::optional<double> PressureHpa;
};

// The header's fields after the column names: "ramp_step=2",
// "pressure_hpa=920" and empty ones.
HeaderOptions ParseHeaderOptions(const std::vector<std::string>& options)
{
    HeaderOptions h;
    for (const std::string& option : options) {
        if (option.empty()) continue;
        const auto equals = option.find('=');
        // An option with no '=' gets an empty name and is refused as unknown. Names are trimmed
        // and lowercased, so " Ramp_Step = 2" is accepted. If an option appears twice, the later
        // value wins.
        const std::string name =
            equals == std::string::npos ? std::string{} : Lower(Trim(std::string_view(option).substr(0, equals)));
        if (name != RampStepOption && name != PressureOption)
            throw RowError{"unknown header option " + Quoted(option)
                           + "; the header takes only ramp_step=<minutes> and pressure_hpa=<hPa>"};
        const double value = ParseDecimal(std::string(Trim(std::string_view(option).substr(equals + 1))), name);
        if (name == RampStepOption) {
            if (!(value > 0.0)) throw RowError{"ramp_step must be more than 0 minutes"};
            h.RampStep = value;
        } else {
            if (!(value > 0.0)) throw RowError{"pressure_hpa must be more than 0 hPa"};
            h.PressureHpa = value;
        }
    }
    return h;
}

// The next step would begin at the same instant and replace it; a repeat
// would run it again.
bool LastToRun(const std::vector<ProgramStep>& steps, int index)
{
    // True when every later step is a hold or a one-pass repeat, since those add no runs. [mixture
    // 0 min, repeat 1] gives true for the mixture, and [mixture 0 min, repeat 2] gives false.
    return std::all_of(steps.begin() + index + 1, steps.end(), [](const ProgramStep& s) {
        return s.Kind == StepKind::Hold || (s.Kind == StepKind::Repeat && s.Passes == 1);
    });
}

// What no single line shows: where holds, repeats and steps of no time
// stand, what a ramp starts from, and how long the run grows.
std::optional<ProgramError> CheckOrder(const MixtureProgram& program, const std::vector<int>& lines)
{
    const auto& steps = program.Steps;
    // lines runs parallel to Steps, so each error gets the file line of its step.
    const int count = static_cast<int>(steps.size());
    bool applied = false;        // a mixture or ramp came before
    int blockSteps = 0;          // timed steps since the previous repeat
    long long blockEntries = 0;  // and what they run
    // entries counts what the schedule will run. Each timed step counts 1 and a ramp counts
    // StairCount's stairs. For mixture, a 3-stair ramp, repeat 4: blockEntries is 4, and the
    // repeat adds 4 × 3 to make 16.
    long long entries = 0;
    for (int i = 0; i < count; ++i) {
        const ProgramStep& step = steps[static_cast<std::size_t>(i)];
        const int line = lines[static_cast<std::size_t>(i)];
        const auto error = [line](std::string reason) { return ProgramError{line, std::move(reason)}; };
        switch (step.Kind) {
        case StepKind::Hold:
            if (i != count - 1) return error("hold may only be the last step");
            // Repeats can only follow timed steps, so entries is 0 here only when the hold is the
            // sole step.
            if (entries == 0) return error("hold needs a step before it to keep running");
            continue;
        case StepKind::Repeat:
            // Two repeats in a row are refused, because the second would find blockSteps reset to
            // 0.
            if (blockSteps == 0) return error("repeat has no steps since the previous repeat or the start");
            // Passes - 1, because the block's first run is already counted.
            entries += blockEntries * (step.Passes - 1);
            blockSteps = 0;
            blockEntries = 0;
            break;
        case StepKind::Ramp:
            // applied is never reset, so a flush between a mixture and a ramp still lets the ramp
            // start from that mixture.
            if (!applied) return error("a ramp needs a mixture or ramp before it to start from");
            [[fallthrough]];
        default: {
            const long long runs = step.Kind == StepKind::Ramp ? StairCount(step.Minutes, program.RampStepMinutes) : 1;
            applied = applied || step.Kind == StepKind::Mixture || step.Kind == StepKind::Ramp;
            ++blockSteps;
            blockEntries += runs;
            entries += runs;
            if (step.Minutes == 0.0 && !LastToRun(steps, i))
                return error("only the last step may last 0 minutes");
        }
        }
        // The check runs after each step and repeat, so blockEntries never exceeds the bound
        // before it is multiplied, and long long cannot overflow. Holds skip it through continue.
        if (entries > MostScheduledSteps)
            return error("the program runs more than " + std::to_string(MostScheduledSteps) +
                         " steps and ramp stairs in all");
    }
    return std::nullopt;
}

std::string DecimalText(double value)
{
    // to_chars without a precision writes the shortest fixed text that reads back to the same
    // value (2.5 gives "2.5"). A value whose text exceeds 32 chars gives an empty string.
    std::array<char, 32> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                         std::chars_format::fixed);
    return ec == std::errc{} ? std::string(buffer.data(), end) : std::string{};
}

}  // namespace

// Stops at the first row that fails. Rows whose fields are all empty are skipped and get no line
// entry.
ParsedProgram ParseProgramRows(const std::vector<ProgramRow>& rows, double rampStepMinutes,
                               std::optional<double> bubblerPressureHpa)
{
    MixtureProgram program;
    program.RampStepMinutes = rampStepMinutes;
    program.BubblerPressureHpa = bubblerPressureHpa;
    std::vector<int> lines;
    for (const ProgramRow& row : rows) {
        if (AllEmpty(row.Fields)) continue;
        try {
            program.Steps.push_back(ParseStep(row.Fields));
            lines.push_back(row.Line);
        } catch (const RowError& e) {
            return {std::nullopt, {row.Line, e.Reason}};
        }
    }
    // Steps can be empty even when rows are not, if every row was empty. The error then points at
    // the last row's line, or at 1 when there were no rows.
    if (program.Steps.empty()) return {std::nullopt, {rows.empty() ? 1 : rows.back().Line, "the program has no steps"}};
    // Ordering rules are checked only after every row has parsed on its own.
    if (const std::optional<ProgramError> error = CheckOrder(program, lines)) return {std::nullopt, *error};
    return {std::move(program), {}};
}

ParsedProgram ParseProgram(std::string_view text)
{
    // A byte-order mark from a spreadsheet's export.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<ProgramRow> rows;
    bool headerSeen = false;
    HeaderOptions options;
    int line = 0;
    while (!text.empty()) {
        const auto newline = text.find('\n');
        const std::string_view content = Trim(text.substr(0, newline));
        // With no newline left, the whole rest is consumed and the loop ends.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        ++line;
        // Trimming comes first, so an indented '#' line is also a comment.
        if (content.empty() || content.front() == '#') continue;
        std::vector<std::string> fields = SplitFields(content);
        // Lines of empty fields are skipped before the header check, so ";;;;" may come before the
        // header.
        if (AllEmpty(fields)) continue;
        if (!headerSeen) {
            // The first five fields must match the column names, in any case, and any fields after
            // them are options.
            bool header = fields.size() >= FieldCount;
            for (std::size_t i = 0; header && i < FieldCount; ++i) header = Lower(fields[i]) == FieldNames[i];
            if (!header)
                return {std::nullopt,
                        {line, std::string("the first line must be the header ") + ProgramFileHeader}};
            try {
                options = ParseHeaderOptions({fields.begin() + FieldCount, fields.end()});
            } catch (const RowError& e) {
                return {std::nullopt, {line, e.Reason}};
            }
            headerSeen = true;
            continue;
        }
        rows.push_back({line, std::move(fields)});
    }
    // line is the count of lines read, kept at least 1 for empty text.
    if (!headerSeen)
        return {std::nullopt, {std::max(line, 1), std::string("the header ") + ProgramFileHeader + " is missing"}};
    if (rows.empty()) return {std::nullopt, {std::max(line, 1), "the program has no steps"}};
    return ParseProgramRows(rows, options.RampStep, options.PressureHpa);
}

// Returns the same text ParseStep reads, so a step written and parsed back compares equal.
std::string ProgramField(const ProgramStep& step, ProgramColumn column)
{
    const bool mixture = step.Kind == StepKind::Mixture || step.Kind == StepKind::Ramp;
    const bool timed = step.Kind != StepKind::Hold && step.Kind != StepKind::Repeat;
    switch (column) {
    case StepColumn: return std::string(StepKindName(step.Kind));
    case GasAColumn:
        if (step.Kind == StepKind::Repeat) return std::to_string(step.Passes);
        return mixture ? std::to_string(step.GasAPpm) : std::string{};
    case H2OColumn: return mixture ? std::to_string(step.H2OPpm) : std::string{};
    case GasBLimitColumn: return mixture && step.GasBLimit ? DecimalText(*step.GasBLimit) : std::string{};
    case MinutesColumn: return timed ? DecimalText(step.Minutes) : std::string{};
    // ProgramColumnCount is not a real column and gives an empty field.
    case ProgramColumnCount: break;
    }
    return {};
}

std::string WriteProgram(const MixtureProgram& program)
{
    std::string text = ProgramFileHeader;
    // Files that need no option stay readable by older versions.
    if (program.RampStepMinutes != DefaultRampStepMinutes)
        text += ";" + std::string(RampStepOption) + "=" + DecimalText(program.RampStepMinutes);
    // The pressure is written only when the program sets one, since an unset pressure keeps the
    // mixer's own.
    if (program.BubblerPressureHpa)
        text += ";" + std::string(PressureOption) + "=" + DecimalText(*program.BubblerPressureHpa);
    text += '\n';
    for (const ProgramStep& step : program.Steps) {
        // Every step line gets exactly five fields, including empty ones, as ParseStep requires.
        for (int column = 0; column < FieldCount; ++column) {
            if (column > 0) text += ';';
            text += ProgramField(step, static_cast<ProgramColumn>(column));
        }
        text += '\n';
    }
    return text;
}

}  // namespace gasmixer
