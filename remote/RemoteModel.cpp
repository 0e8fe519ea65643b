/*
 * Keeps a copy of what the mixer reports, with one On handler per kind of news, and turns it into
 * the JSON a remote client reads: the status, the table's rows and the live events. Each handler
 * updates its own fields first; Publish then numbers an event and passes it to the listener when
 * one is set. Status, Plan, Produced, Program and Equipment all read from these stored fields.
 * Rows are kept as they came and become JSON only when RowsAfter asks for them.
 */
#include "remote/RemoteModel.h"

#include "common/Version.h"
#include "records/ColumnInfo.h"
#include "runreport/ProducedUncertainty.h"

#include <QJsonArray>

#include <cmath>
#include <cstdio>

namespace gasmixer {

namespace {

// "2026-12-12T10:04:05", local time as the window shows it.
QString IsoTime(TDateTime time)
{
    // 32 bytes hold the 19 characters and the terminator as long as the year has four digits.
    const DateTimeParts p = DecodeDateTime(time);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
                  p.second);
    return QString::fromLatin1(text);
}

QString Text(const std::string& s) { return QString::fromStdString(s); }

QJsonValue OrNull(const std::optional<double>& value)
{
    // NaN and infinity become null, since JSON has no number for them.
    return value && std::isfinite(*value) ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonArray Lines(const std::vector<std::string>& lines)
{
    QJsonArray array;
    for (const std::string& line : lines) array.append(Text(line));
    return array;
}

bool RunsMixture(TMixerState mode)
{
    // The modes in which a mixture runs; only in these does Status show the auto-stop deadline.
    return mode == TMixerState::Dilution || mode == TMixerState::Bypass || mode == TMixerState::Flushing;
}

}  // namespace

const char* AlarmKindLabel(AlarmKind kind)
{
    switch (kind) {
    case AlarmKind::CommandUnconfirmed: return "command_unconfirmed";
    case AlarmKind::MfcLineLost:
    case AlarmKind::RelayBoardLost: return "line_lost";
    // DeliveryShort falls out of the switch to the return after it, which also catches any value
    // outside the listed kinds.
    case AlarmKind::DeliveryShort: break;
    }
    return "delivery_short";
}

RemoteModel::RemoteModel(TAccuracySettings accuracy) : accuracy_(std::move(accuracy)) {}

bool RemoteModel::EquipmentValidated() const
{
    return snapshot_.RelayBoardOK && snapshot_.MFCOK && !snapshot_.GasA.empty() && !snapshot_.GasB.empty();
}

std::optional<std::string> RemoteModel::OperationRefusal() const
{
    // Checks run in this order (equipment, then gases, then the first standing equipment alarm),
    // and only the first failure is told.
    if (!snapshot_.RelayBoardOK || !snapshot_.MFCOK) return "The equipment is not validated: choose its ports in the Setup tab";
    if (snapshot_.GasA.empty() || snapshot_.GasB.empty()) return "No gases are selected: choose them in the Setup tab";
    for (const StandingAlarm& alarm : snapshot_.Alarms)
        if (EquipmentAlarm(alarm.Kind)) return "An alarm stands: " + alarm.Text;
    return std::nullopt;
}

void RemoteModel::Publish(const char* type, QJsonObject data)
{
    // The number rises for every event, with or without a listener, so each event gets one more
    // than the last.
    data.insert("seq", static_cast<qint64>(++seq_));
    if (listener_) listener_({seq_, type, std::move(data)});
}

void RemoteModel::On(const told::StateChanged& news)
{
    // The old snapshot is kept for comparison; a duration is observed only when the tick count
    // moved, so news without a new tick adds nothing to the histogram.
    const MixerSnapshot before = std::exchange(snapshot_, news.Snapshot);
    if (news.Snapshot.TickCount != before.TickCount) ticks_.Observe(news.Snapshot.LastTickSeconds);
    if (news.Snapshot.Mode != before.Mode)
        Publish("mode", {{"mode", Text(std::string(MixerStateName(news.Snapshot.Mode)))},
                      {"method", Text(news.Snapshot.MixingMethod)}});
    // A change of either port, either gas or either OK flag publishes the whole equipment object
    // as a "setup" event.
    if (news.Snapshot.RelayPort != before.RelayPort || news.Snapshot.MfcPort != before.MfcPort ||
        news.Snapshot.GasA != before.GasA || news.Snapshot.GasB != before.GasB || news.Snapshot.RelayBoardOK != before.RelayBoardOK ||
        news.Snapshot.MFCOK != before.MFCOK)
        Publish("setup", Equipment());
}

void RemoteModel::On(const told::PlanAdopted& news)
{
    // The report and the defined flag always follow the news, while the requested mixture keeps
    // the last defined plan's figures when the new plan is not defined.
    planReport_ = news.Report;
    planDefined_ = news.Defined;
    if (news.Defined) {
        requestedA_ = news.GasAPpm;
        requestedH2O_ = news.H2OPpm;
    }
    Publish("plan", Plan());
}

RemoteModel::TableRow& RemoteModel::RowAt(int row)
{
    // Rows count from 1: asking for row 5 while three are held grows the vector to five, and the
    // new rows hold monostate.
    const auto index = static_cast<std::size_t>(row - 1);
    if (rows_.size() <= index) rows_.resize(index + 1);
    return rows_[index];
}

QJsonObject RemoteModel::RowJson(int row, const TableRow& content)
{
    // A row not yet told gives an empty object.
    if (std::holds_alternative<std::monostate>(content)) return {};
    QJsonObject object{{"row", row}};
    if (const auto* cells = std::get_if<std::vector<std::string>>(&content)) {
        // Cells are matched to captions by each column's ColID; a missing or empty cell becomes
        // null.
        for (const RColInfo& column : DefaultColumnInfo()) {
            const auto at = static_cast<std::size_t>(column.ColID);
            object.insert(Text(column.Caption), at < cells->size() && !(*cells)[at].empty()
                                                    ? QJsonValue(Text((*cells)[at]))
                                                    : QJsonValue(QJsonValue::Null));
        }
        return object;
    }
    const RecordRow& record = std::get<RecordRow>(content);
    const TColumnInfo& columns = DefaultColumnInfo();
    // The caption of field f comes from column f, so the default columns must list the record
    // fields in order; time, mode and method are text, and the rest are numbers or null.
    for (int field = 0; field < RecordFieldCount; ++field) {
        const QString caption = Text(columns[static_cast<std::size_t>(field)].Caption);
        if (field == FieldTime) object.insert(caption, IsoTime(record.Time()));
        else if (field == FieldMode) object.insert(caption, Text(record.Mode));
        else if (field == FieldMethod) object.insert(caption, Text(record.Method));
        else object.insert(caption, OrNull(record.Values[static_cast<std::size_t>(field)]));
    }
    return object;
}

void RemoteModel::On(const told::GridRowWritten& news)
{
    // A grid mark never overwrites a row already stored, and row numbers below 1 are ignored.
    if (news.Row < 1 || std::holds_alternative<RecordRow>(RowAt(news.Row))) return;
    RowAt(news.Row) = news.Cells;
}

void RemoteModel::On(const told::RowStored& news)
{
    if (news.Row < 1) return;
    RowAt(news.Row) = news.Record;
    // The count rises on every store, so it can exceed the table's size when the same row is
    // stored twice.
    ++rowsStored_;
    lastRow_ = news.Record;
    // The uncertainty is worked out from the snapshot held at this call.
    lastUncertainty_ = ProducedUncertaintyOf(snapshot_, news.Record, accuracy_);
    QJsonObject event = Produced();
    event.insert("row", news.Row);
    Publish("row", event);
}

void RemoteModel::On(const told::DeliveryAlarmChanged& news)
{
    // A delivery alarm's Short flag is published as "standing", so both kinds of alarm events
    // share one shape.
    Publish("alarm", {{"kind", AlarmKindLabel(AlarmKind::DeliveryShort)}, {"line", Text(news.Alarm.Line)},
                   {"standing", news.Alarm.Short}, {"time", IsoTime(news.Alarm.Time)}});
}

void RemoteModel::On(const told::MixerAlarmChanged& news)
{
    Publish("alarm", {{"kind", AlarmKindLabel(news.Alarm.Kind)}, {"line", Text(news.Alarm.Line)}, {"standing", news.Alarm.Standing},
                   {"time", IsoTime(news.Alarm.Time)}});
}

// The step is only recorded here; it shows in the next program event or status.
void RemoteModel::On(const told::ProgramStepStarted& news) { programEntry_ = news.Entry; }

void RemoteModel::On(const told::ProgramStatusChanged& news)
{
    // When a program starts, the last end line is cleared so that the new run's status text shows.
    if (news.Status.Running && !program_.Running) programEnd_.clear();
    program_ = news.Status;
    Publish("program", Program());
}

void RemoteModel::On(const told::ProgramEnded& news)
{
    programEnd_ = news.Line;
    Publish("program", Program());
}

std::vector<std::string> RemoteModel::StandingAlarms() const
{
    std::vector<std::string> alarms;
    for (const StandingAlarm& alarm : snapshot_.Alarms) alarms.push_back(alarm.Text);
    return alarms;
}

QJsonObject RemoteModel::Equipment() const
{
    return {{"relay_port", Text(snapshot_.RelayPort)}, {"mfc_port", Text(snapshot_.MfcPort)},
            {"gas_a", Text(snapshot_.GasA)},           {"gas_b", Text(snapshot_.GasB)},
            {"relay_board_ok", snapshot_.RelayBoardOK}, {"mfc_ok", snapshot_.MFCOK},
            {"validated", EquipmentValidated()}};
}

QJsonObject RemoteModel::Program() const
{
    QJsonObject program{{"running", program_.Running},
                        {"text", Text(program_.Running || programEnd_.empty() ? program_.Text : programEnd_)},
                        {"elapsed_minutes", program_.ElapsedMinutes}};
    // Step fields are null unless a program runs with a known step; the step is shown counting
    // from 1, so an entry with Step 0 shows 1, and the stair fields also need Stairs above 0.
    const bool onStep = program_.Running && programEntry_;
    program.insert("step", onStep ? QJsonValue(programEntry_->Step + 1) : QJsonValue(QJsonValue::Null));
    program.insert("pass", onStep ? QJsonValue(programEntry_->Pass) : QJsonValue(QJsonValue::Null));
    program.insert("passes", onStep ? QJsonValue(programEntry_->Passes) : QJsonValue(QJsonValue::Null));
    program.insert("stair", onStep && programEntry_->Stairs > 0 ? QJsonValue(programEntry_->Stair)
                                                                 : QJsonValue(QJsonValue::Null));
    program.insert("stairs", onStep && programEntry_->Stairs > 0 ? QJsonValue(programEntry_->Stairs)
                                                                  : QJsonValue(QJsonValue::Null));
    // Minutes left stop at 0: a step ending at 30 minutes with 32 elapsed shows 0.
    program.insert("step_minutes_left", onStep ? QJsonValue(std::max(0.0, programEntry_->EndMinutes() -
                                                                              program_.ElapsedMinutes))
                                               : QJsonValue(QJsonValue::Null));
    return program;
}

QJsonObject RemoteModel::Produced() const
{
    // With no stored row yet this is an empty object, which Status turns into null.
    if (!lastRow_) return {};
    const auto uncertainty = [this](TSpecies species) {
        return lastUncertainty_ ? QJsonValue(lastUncertainty_->Species[species].Expanded)
                                : QJsonValue(QJsonValue::Null);
    };
    return {{"time", IsoTime(lastRow_->Time())},
            {"mode", Text(lastRow_->Mode)},
            {"a_ppm", OrNull(lastRow_->Values[FieldAPpm])},
            {"b_ppm", OrNull(lastRow_->Values[FieldBPpm])},
            {"h2o_ppm", OrNull(lastRow_->Values[FieldH2OPpm])},
            {"a_expanded_uncertainty_ppm", uncertainty(SpeciesA)},
            {"b_expanded_uncertainty_ppm", uncertainty(SpeciesB)},
            {"h2o_expanded_uncertainty_ppm", uncertainty(SpeciesH2O)}};
}

QJsonObject RemoteModel::Plan() const
{
    return {{"defined", planDefined_},
            {"method", Text(snapshot_.MixingMethod)},
            {"flow_a_g_per_min", snapshot_.RequiredFlowA},
            {"flow_b_g_per_min", snapshot_.RequiredFlowB},
            {"wetting_fraction", snapshot_.WettingFraction},
            {"report", Lines(planReport_)}};
}

QJsonObject RemoteModel::Status() const
{
    QJsonObject requested;
    requested.insert("a_ppm", requestedA_ ? QJsonValue(*requestedA_) : QJsonValue(QJsonValue::Null));
    requested.insert("h2o_ppm", requestedH2O_ ? QJsonValue(*requestedH2O_) : QJsonValue(QJsonValue::Null));
    // B is the rest of a million ppm: A 5000 with no H2O gives 995000.
    requested.insert("b_ppm", requestedA_ ? QJsonValue(1'000'000 - *requestedA_ - requestedH2O_.value_or(0))
                                          : QJsonValue(QJsonValue::Null));
    requested.insert("b_limit_g_per_min", snapshot_.GasBLimit);

    const QJsonObject produced = Produced();
    return {{"mode", Text(std::string(MixerStateName(snapshot_.Mode)))},
            {"method", Text(snapshot_.MixingMethod)},
            {"requested", requested},
            {"plan", Plan()},
            {"produced", produced.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(produced)},
            {"alarms", Lines(StandingAlarms())},
            {"program", Program()},
            {"auto_stop", RunsMixture(snapshot_.Mode) ? QJsonValue(IsoTime(snapshot_.StopDeadline))
                                                      : QJsonValue(QJsonValue::Null)},
            {"equipment", Equipment()},
            {"ph2o_atm", snapshot_.PH2O},
            {"water_temperature_celsius", OrNull(snapshot_.WaterTemperature)},
            {"rows", static_cast<qint64>(rows_.size())},
            {"version", Text(std::string(GasMixerVersion))}};
}

QJsonObject RemoteModel::RowsAfter(int after, int limit) const
{
    QJsonArray rows;
    // A negative `after` starts at the first row, and `next` stays at `after` when nothing is
    // left; with 10 rows, after 2 and limit 3 give rows 3 to 5 and next 5.
    int next = std::max(after, 0);
    for (auto index = static_cast<std::size_t>(next); index < rows_.size() && rows.size() < limit; ++index) {
        rows.append(RowJson(static_cast<int>(index) + 1, rows_[index]));
        next = static_cast<int>(index) + 1;
    }
    return {{"rows", rows}, {"next", next}};
}

}  // namespace gasmixer
