// The model's figures in the Prometheus text format.
#include "remote/RemoteModel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>
#include <string_view>

namespace gasmixer {

namespace {

// Gathers metric families in order into one text; each Family call writes the HELP and TYPE lines
// that the Sample calls after it belong to.
class MetricsWriter {
public:
    void Family(const char* name, const char* type, const char* help)
    {
        out_ << "# HELP " << name << ' ' << help << "\n# TYPE " << name << ' ' << type << '\n';
    }
    // A sample; an unknown value leaves the series out.
    void Sample(const std::string& series, std::optional<double> value)
    {
        // An empty optional, NaN or infinity writes nothing, so the series is left out of the
        // text.
        if (value && std::isfinite(*value)) out_ << series << ' ' << Number(*value) << '\n';
    }
    std::string Text() const { return out_.str(); }

    // The shortest text that reads back as the same double.
    static std::string Number(double value)
    {
        // 40 characters hold any double that std::to_chars writes in its shortest form; the
        // longest, such as "-1.7976931348623157e+308", has 24.
        char text[40];
        const auto end = std::to_chars(text, text + sizeof text, value).ptr;
        return std::string(text, end);
    }

private:
    std::ostringstream out_;
};

// For example, Labelled("gasmixer_totalizer_grams", "mfc", "1") gives
// gasmixer_totalizer_grams{mfc="1"}.
std::string Labelled(const char* name, const char* label, const std::string& value)
{
    return std::string(name) + '{' + label + "=\"" + value + "\"}";
}

}  // namespace

std::string RemoteModel::Metrics() const
{
    MetricsWriter m;
    m.Family("gasmixer_mode", "gauge", "The mixer's mode: 1 for the mode it is in, 0 for the others.");
    // One series per listed mode, so while the snapshot's mode is among them exactly one series
    // reads 1 and the rest read 0.
    for (const TMixerState mode : {TMixerState::Unknown, TMixerState::Standby, TMixerState::Flushing,
                                   TMixerState::Dilution, TMixerState::Bypass})
        m.Sample(Labelled("gasmixer_mode", "mode", std::string(MixerStateName(mode))),
                 snapshot_.Mode == mode ? 1.0 : 0.0);

    m.Family("gasmixer_requested_ppm", "gauge", "The mixture the adopted plan was asked for, in ppm.");
    // Written only once a defined plan has set its figures; B is the rest of a million ppm, so A
    // 5000 and H2O 2000 give B 993000, and a missing H2O counts as 0.
    if (requestedA_) {
        m.Sample(Labelled("gasmixer_requested_ppm", "species", "A"), *requestedA_);
        m.Sample(Labelled("gasmixer_requested_ppm", "species", "B"),
                 1'000'000.0 - *requestedA_ - requestedH2O_.value_or(0));
        m.Sample(Labelled("gasmixer_requested_ppm", "species", "H2O"), requestedH2O_.value_or(0));
    }
    // Both families' headers are written even before any row is stored, and are then left without
    // samples.
    m.Family("gasmixer_produced_ppm", "gauge", "The mixture the last stored row says was produced, in ppm.");
    m.Family("gasmixer_produced_expanded_uncertainty_ppm", "gauge",
             "The expanded uncertainty of the produced mixture of the last stored row, in ppm.");
    if (lastRow_) {
        // Species s reads the record field at fields[s], so this order must follow SpeciesNames;
        // the uncertainty series appear only when one was worked out for the row.
        const std::array<RecordField, 3> fields{FieldAPpm, FieldBPpm, FieldH2OPpm};
        for (int s = 0; s < SpeciesCount; ++s) {
            const std::string species = SpeciesNames[static_cast<std::size_t>(s)];
            m.Sample(Labelled("gasmixer_produced_ppm", "species", species),
                     lastRow_->Values[fields[static_cast<std::size_t>(s)]]);
            if (lastUncertainty_)
                m.Sample(Labelled("gasmixer_produced_expanded_uncertainty_ppm", "species", species),
                         lastUncertainty_->Species[static_cast<std::size_t>(s)].Expanded);
        }
    }

    m.Family("gasmixer_setpoint_grams_per_minute", "gauge", "The setpoint last sent to each flow controller.");
    m.Sample(Labelled("gasmixer_setpoint_grams_per_minute", "mfc", "1"), snapshot_.SetpointSent[0]);
    m.Sample(Labelled("gasmixer_setpoint_grams_per_minute", "mfc", "2"), snapshot_.SetpointSent[1]);
    m.Family("gasmixer_totalizer_grams", "gauge", "The gas each flow controller counted since the mixture began.");
    // A totalizer counts from its StartValue: a reading of 152.5 against a start of 150 gives 2.5
    // g.
    const auto counted = [](const TTotalizer& totalizer) { return totalizer.Value - totalizer.StartValue; };
    m.Sample(Labelled("gasmixer_totalizer_grams", "mfc", "1"), counted(snapshot_.TotalizerA));
    m.Sample(Labelled("gasmixer_totalizer_grams", "mfc", "2"), counted(snapshot_.TotalizerB));

    m.Family("gasmixer_alarm_active", "gauge", "Alarms standing, by kind.");
    // MFC line and relay board alarms both map to line_lost, so that count adds them up; each kind
    // is written, even when its count is 0.
    for (const std::string_view label : {"command_unconfirmed", "line_lost", "delivery_short"}) {
        const auto standing =
            std::count_if(snapshot_.Alarms.begin(), snapshot_.Alarms.end(),
                          [&](const StandingAlarm& alarm) { return AlarmKindLabel(alarm.Kind) == label; });
        m.Sample(Labelled("gasmixer_alarm_active", "kind", std::string(label)), static_cast<double>(standing));
    }

    m.Family("gasmixer_ticks_total", "counter", "Control ticks run.");
    m.Sample("gasmixer_ticks_total", static_cast<double>(snapshot_.TickCount));
    m.Family("gasmixer_tick_duration_seconds", "histogram", "How long each control tick took.");
    // Buckets are cumulative: bucket i counts the ticks of at most Bounds[i] seconds, and the +Inf
    // bucket and _count both take the total, as the histogram type requires.
    for (std::size_t i = 0; i < TickHistogram::Bounds.size(); ++i)
        m.Sample("gasmixer_tick_duration_seconds_bucket{le=\"" + MetricsWriter::Number(TickHistogram::Bounds[i]) +
                     "\"}",
                 static_cast<double>(ticks_.CountAtMost(i)));
    m.Sample("gasmixer_tick_duration_seconds_bucket{le=\"+Inf\"}", static_cast<double>(ticks_.Count()));
    m.Sample("gasmixer_tick_duration_seconds_sum", ticks_.Sum());
    m.Sample("gasmixer_tick_duration_seconds_count", static_cast<double>(ticks_.Count()));
    m.Family("gasmixer_rows_total", "counter", "Rows stored in the produced-mixture table.");
    m.Sample("gasmixer_rows_total", static_cast<double>(rowsStored_));
    m.Family("gasmixer_water_temperature_celsius", "gauge", "The bubbler's water, as last read.");
    m.Sample("gasmixer_water_temperature_celsius", snapshot_.WaterTemperature);
    return m.Text();
}

}  // namespace gasmixer
