#pragma once

#include "mixer/MixerView.h"
#include "remote/TickHistogram.h"
#include "uncertainty/AccuracySettings.h"
#include "uncertainty/MixtureUncertainty.h"

#include <QJsonObject>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace gasmixer {

// One piece of live news: "row", "mode", "plan", "alarm", "program" or "setup".
struct RemoteEvent {
    std::uint64_t Seq = 0;
    std::string Type;
    QJsonObject Data;
};

// An alarm's kind as the API and the metrics name it: "command_unconfirmed",
// "line_lost" (either line) or "delivery_short".
const char* AlarmKindLabel(AlarmKind kind);

// The mixer as a remote client sees it, kept from what the mixer tells, on
// the server's thread: the status, the table's rows, the figures of the
// metrics, and the events that follow each change.
class RemoteModel final : public MixerEventHandler<RemoteModel> {
public:
    explicit RemoteModel(TAccuracySettings accuracy);

    using Listener = std::function<void(const RemoteEvent&)>;
    void SetListener(Listener listener) { listener_ = std::move(listener); }
    void SetAccuracy(const TAccuracySettings& accuracy) { accuracy_ = accuracy; }

    const MixerSnapshot& Snapshot() const { return snapshot_; }
    const TAccuracySettings& Accuracy() const { return accuracy_; }
    // The set-up's three checks, as the window's conclusion has them.
    bool EquipmentValidated() const;
    // Why the window would refuse an operation other than Stop now; nothing when it would not.
    std::optional<std::string> OperationRefusal() const;

    QJsonObject Status() const;
    // Rows after `after`, at most `limit`, with the number to ask after next.
    QJsonObject RowsAfter(int after, int limit) const;
    // The Prometheus text format.
    std::string Metrics() const;

    void On(const told::StateChanged& news);
    void On(const told::PlanAdopted& news);
    void On(const told::GridRowWritten& news);
    void On(const told::RowStored& news);
    void On(const told::DeliveryAlarmChanged& news);
    void On(const told::MixerAlarmChanged& news);
    void On(const told::ProgramStepStarted& news);
    void On(const told::ProgramStatusChanged& news);
    void On(const told::ProgramEnded& news);

private:
    // An event for the streams: its type and data.
    void Publish(const char* type, QJsonObject data);
    // A row of the table as it came: not yet told, a mark of the table (its
    // cells as they read), or a stored row. Its JSON is made when asked for.
    using TableRow = std::variant<std::monostate, std::vector<std::string>, RecordRow>;
    static QJsonObject RowJson(int row, const TableRow& content);
    // The table's row `row` (from 1), made when new.
    TableRow& RowAt(int row);
    QJsonObject Equipment() const;
    QJsonObject Program() const;
    QJsonObject Produced() const;
    QJsonObject Plan() const;
    std::vector<std::string> StandingAlarms() const;

    TAccuracySettings accuracy_;
    Listener listener_;
    std::uint64_t seq_ = 0;
    MixerSnapshot snapshot_;
    // What the adopted plan was asked for.
    std::optional<int> requestedA_;
    std::optional<int> requestedH2O_;
    std::vector<std::string> planReport_;
    bool planDefined_ = false;
    std::vector<TableRow> rows_;  // from row 1 on
    std::optional<RecordRow> lastRow_;
    std::optional<TMixtureUncertainty> lastUncertainty_;
    std::uint64_t rowsStored_ = 0;
    ProgramRunStatus program_;
    std::optional<ScheduledStep> programEntry_;
    std::string programEnd_;
    TickHistogram ticks_;
};

}  // namespace gasmixer
