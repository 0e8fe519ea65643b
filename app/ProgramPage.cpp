/*
 * Runs the Program tab: an editable table of mixture steps, the ramp stair length, the program
 * file, and a preview of the profile below the table. Every change to the table or the stair
 * length goes through Edited, which drops the last run view and refusal and redraws through
 * RefreshPreview; SetProgram silences those changes while it fills and calls Edited once at the
 * end. Start and stop are posted to the form as commands, and the outcome comes back through
 * ShowRunState or ShowRefusal. These set the buttons, the coloured rows, and whether the preview
 * follows the run or the table from now. A one-second timer keeps the "ends if started now" time
 * moving.
 */
#include "app/ProgramPage.h"

#include "app/OperatorDialogs.h"
#include "app/Form1.h"
#include "common/ScopedFlag.h"
#include "common/TextFormat.h"
#include "mixer/ProgramRunner.h"
#include "plot/MixturePlot.h"
#include "plot/ProgramPreview.h"
#include "program/ProgramSchedule.h"
#include "records/AtomicFileWriter.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace gasmixer {

namespace {

constexpr int ColumnCount = ProgramColumnCount;
const QColor RunningStepColour(255, 236, 160);
const QColor FaultyStepColour(255, 205, 205);
constexpr int ClockRefreshMs = 1000;

// Used for both loading and saving: the CSV filter comes first with csv as the default suffix, no
// proposed name, and the dialog opens in the given folder.
SaveDialogSettings ProgramFileDialog(const std::string& folder)
{
    return {"Mixture program (*.csv);;Text file (*.txt)", "csv", "", folder};
}

std::string WorkingFolder()
{
    // The error_code overload never throws; on failure the folder is an empty string.
    std::error_code ignored;
    return std::filesystem::current_path(ignored).string();
}

}  // namespace

TProgramPage::TProgramPage(TForm1& form, OperatorDialogs& dialogs, const Clock& clock, QWidget* parent)
    : QWidget(parent), form_(form), dialogs_(dialogs), clock_(clock), folder_(WorkingFolder())
{
    TableProgram = new QTableWidget(0, ColumnCount, this);
    TableProgram->setHorizontalHeaderLabels(
        {QStringLiteral("Step"), QStringLiteral("Gas A (ppm)"), QStringLiteral("H2O (ppm)"),
         QStringLiteral("Gas B limit (g/min)"), QStringLiteral("Minutes")});
    TableProgram->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    TableProgram->setSelectionBehavior(QAbstractItemView::SelectRows);

    ButtonProgramLoad = new QPushButton(QStringLiteral("Load..."), this);
    ButtonProgramSave = new QPushButton(QStringLiteral("Save..."), this);
    ButtonProgramAddStep = new QPushButton(QStringLiteral("Add step"), this);
    ButtonProgramRemoveStep = new QPushButton(QStringLiteral("Remove step"), this);
    ButtonProgramStart = new QPushButton(QStringLiteral("Start program"), this);
    ButtonProgramStop = new QPushButton(QStringLiteral("Stop program"), this);
    LabelProgramStatus = new QLabel(this);
    EditRampStep = new QDoubleSpinBox(this);
    // Minutes read as the program file writes them, whatever the locale.
    EditRampStep->setLocale(QLocale::c());
    EditRampStep->setDecimals(3);
    // A stair lasts from 0.001 minutes up to 1440 minutes, which is a day.
    EditRampStep->setRange(0.001, 1440.0);
    EditRampStep->setValue(DefaultRampStepMinutes);
    EditRampStep->setSuffix(QStringLiteral(" min"));

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {ButtonProgramLoad, ButtonProgramSave, ButtonProgramAddStep, ButtonProgramRemoveStep})
        buttons->addWidget(b);
    buttons->addSpacing(12);
    buttons->addWidget(new QLabel(QStringLiteral("Ramp stair:"), this));
    buttons->addWidget(EditRampStep);
    buttons->addStretch();
    buttons->addWidget(ButtonProgramStart);
    buttons->addWidget(ButtonProgramStop);

    // As on the Made mixture tab: the table over its plot, sharing the height.
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(TableProgram);
    auto* chartPane = new QWidget(splitter);
    LabelProgramTotal = new QLabel(chartPane);
    ProgramPreview = new TProgramPreview(chartPane);
    auto* chartLayout = new QVBoxLayout(chartPane);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    chartLayout->addWidget(LabelProgramTotal);
    chartLayout->addWidget(ProgramPreview, 1);
    splitter->addWidget(chartPane);
    splitter->setCollapsible(0, false);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    // Equal numbers give the table and the plot pane equal halves of the height to begin with.
    splitter->setSizes({1000, 1000});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(splitter, 1);
    layout->addWidget(LabelProgramStatus);

    // Cell edits, inserted or removed rows and a new stair length all count as edits. AddRow and
    // SetProgram raise these signals too, and filling_ silences them during SetProgram.
    connect(TableProgram, &QTableWidget::itemChanged, this, &TProgramPage::Edited);
    connect(TableProgram->model(), &QAbstractItemModel::rowsInserted, this, &TProgramPage::Edited);
    connect(TableProgram->model(), &QAbstractItemModel::rowsRemoved, this, &TProgramPage::Edited);
    connect(EditRampStep, &QDoubleSpinBox::valueChanged, this, &TProgramPage::Edited);
    clockTimer_.setInterval(ClockRefreshMs);
    // Redraws only while the page is visible, no program runs and the preview shows the table from
    // now. In that state, each tick moves the start time on to the clock's now.
    connect(&clockTimer_, &QTimer::timeout, this, [this] {
        if (isVisible() && !status_.Running && !showingRun_) RefreshPreview();
    });
    clockTimer_.start();

    connect(ButtonProgramLoad, &QPushButton::clicked, this, &TProgramPage::ButtonProgramLoadClick);
    connect(ButtonProgramSave, &QPushButton::clicked, this, &TProgramPage::ButtonProgramSaveClick);
    connect(ButtonProgramAddStep, &QPushButton::clicked, this, &TProgramPage::ButtonProgramAddStepClick);
    connect(ButtonProgramRemoveStep, &QPushButton::clicked, this, &TProgramPage::ButtonProgramRemoveStepClick);
    connect(ButtonProgramStart, &QPushButton::clicked, this, &TProgramPage::ButtonProgramStartClick);
    connect(ButtonProgramStop, &QPushButton::clicked, this, &TProgramPage::ButtonProgramStopClick);
    // Applies the initial status_ to the buttons and edit triggers before the first preview is
    // drawn.
    ShowRunState(status_);
    RefreshPreview();
}

void TProgramPage::AddRow(const ProgramStep* step)
{
    const int row = TableProgram->rowCount();
    TableProgram->insertRow(row);
    for (int column = 0; column < ColumnCount; ++column) {
        // A null step makes an empty row; otherwise ProgramField renders each column of the step.
        const std::string text = step ? ProgramField(*step, static_cast<ProgramColumn>(column)) : std::string{};
        TableProgram->setItem(row, column, new QTableWidgetItem(QString::fromStdString(text)));
    }
}

void TProgramPage::SetProgram(const MixtureProgram& program)
{
    {
        // While the flag is set, Edited returns at once, so the row inserts and the stair value do
        // not each trigger a redraw. The single Edited after the block clears the run view and
        // refusal, then ShowRunState restores the buttons and row colours.
        const ScopedFlag filling(filling_);
        TableProgram->setRowCount(0);
        for (const ProgramStep& step : program.Steps) AddRow(&step);
        EditRampStep->setValue(program.RampStepMinutes);
        // The table has no column for the bubbler pressure, so it is kept here and every program
        // parsed back from the table carries the loaded pressure.
        bubblerPressureHpa_ = program.BubblerPressureHpa;
    }
    Edited();
    ShowRunState(status_);
}

std::vector<ProgramRow> TProgramPage::TableRows() const
{
    std::vector<ProgramRow> rows;
    for (int row = 0; row < TableProgram->rowCount(); ++row) {
        // Line is the 1-based row number, so parse errors and refusals name rows as the operator
        // counts them. A cell with no item reads as empty.
        ProgramRow r{row + 1, {}};
        for (int column = 0; column < ColumnCount; ++column) {
            const QTableWidgetItem* item = TableProgram->item(row, column);
            r.Fields.push_back(item ? item->text().toStdString() : std::string{});
        }
        rows.push_back(std::move(r));
    }
    return rows;
}

ParsedProgram TProgramPage::ParseTable() const { return ParseProgramRows(TableRows(), EditRampStep->value(), bubblerPressureHpa_); }

std::optional<MixtureProgram> TProgramPage::Program()
{
    ParsedProgram parsed = ParseTable();
    if (!parsed.Program) dialogs_.Information("Row " + std::to_string(parsed.Error.Line) + ": " + parsed.Error.Reason);
    return std::move(parsed.Program);
}

bool TProgramPage::LoadFrom(const std::string& path)
{
    // Reading in binary hands the parser the file byte for byte, line endings included.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        dialogs_.Information("Cannot read " + path);
        return false;
    }
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const ParsedProgram parsed = ParseProgram(text);
    // On an error, the table keeps its rows and the folder is not remembered.
    if (!parsed.Program) {
        dialogs_.Information(path + ", line " + std::to_string(parsed.Error.Line) + ": " + parsed.Error.Reason);
        return false;
    }
    SetProgram(*parsed.Program);
    RememberFolderOf(path);
    return true;
}

bool TProgramPage::SaveTo(const std::string& path)
{
    // Program has already reported an invalid table, so nothing is written.
    const std::optional<MixtureProgram> program = Program();
    if (!program) return false;
    // A failed write leaves the file that was there whole.
    const std::string text = WriteProgram(*program);
    const WriteOutcome outcome = WriteFileAtomically(path, [&](const ByteSink& sink) { sink(text); });
    if (!outcome.Ok) {
        dialogs_.Information("Cannot write " + path + ": " + outcome.Error);
        return false;
    }
    RememberFolderOf(path);
    return true;
}

void TProgramPage::RememberFolderOf(const std::string& path)
{
    // A bare file name with no folder part leaves an empty folder.
    folder_ = std::filesystem::path(path).parent_path().string();
}

void TProgramPage::ButtonProgramLoadClick()
{
    // Nothing loads while a program runs; ShowRunState also disables the button then.
    if (status_.Running) return;
    if (const auto path = dialogs_.OpenFile(ProgramFileDialog(folder_))) LoadFrom(*path);
}

void TProgramPage::ButtonProgramSaveClick()
{
    // Checking the table first reports a faulty table before any file dialog opens.
    if (!Program()) return;
    const auto path = dialogs_.SaveFile(ProgramFileDialog(folder_));
    if (!path) return;
    std::error_code ignored;
    // The save dialog does not ask before replacing a file, so this does. A box closed unanswered
    // saves nothing.
    if (std::filesystem::exists(*path, ignored) && dialogs_.Question("Replace " + *path + "?", "Confirm action") != OperatorDialogs::Answer::Yes)
        return;
    SaveTo(*path);
}

// The mixer plans and starts it; a refusal comes back as ShowRefusal.
void TProgramPage::ButtonProgramStartClick()
{
    std::optional<MixtureProgram> program = Program();
    if (!program) return;
    // The program is moved into the command. The page changes only when the runner's status or
    // refusal comes back.
    form_.Post(command::StartProgram{std::move(*program)});
}

void TProgramPage::ShowRefusal(const std::vector<StepProblem>& problems)
{
    std::string text = "The program cannot start:";
    for (const StepProblem& p : problems) text += "\n" + StepProblemLine(p);
    // Kept so that RefreshPreview marks the refused rows until the next edit or the next start.
    refusal_ = problems;
    showingRun_ = false;
    // The preview is redrawn before the box opens, so the marked rows are visible while the
    // operator reads the list.
    RefreshPreview();
    dialogs_.Information(text);
}

void TProgramPage::ButtonProgramStopClick()
{
    // The buttons switch back only when ShowRunState reports the stop.
    form_.Post(command::StopProgram{});
}

void TProgramPage::ButtonProgramAddStepClick()
{
    AddRow(nullptr);
    // The new empty row gets the current cell, so typing starts in its first column.
    TableProgram->setCurrentCell(TableProgram->rowCount() - 1, 0);
}

void TProgramPage::ButtonProgramRemoveStepClick()
{
    // currentRow is -1 when there is no current cell, and then nothing is removed.
    if (TableProgram->currentRow() >= 0) TableProgram->removeRow(TableProgram->currentRow());
}

void TProgramPage::ShowRunState(const ProgramRunStatus& status)
{
    // Computed before status_ is replaced, so it is true only on a change from not running to
    // running. A second report while running yields false.
    const bool started = status.Running && !status_.Running;
    status_ = status;
    const bool running = status.Running;
    LabelProgramStatus->setText(QString::fromStdString(status.Text.empty() ? "No program has run." : status.Text));
    // While a program runs, the table takes no edits and Load, both step buttons, Start and the
    // stair length are disabled. Save stays usable, and Stop is enabled only then.
    TableProgram->setEditTriggers(running ? QAbstractItemView::NoEditTriggers
                                          : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                                QAbstractItemView::AnyKeyPressed);
    for (QPushButton* b : {ButtonProgramLoad, ButtonProgramAddStep, ButtonProgramRemoveStep, ButtonProgramStart})
        b->setEnabled(!running);
    EditRampStep->setEnabled(!running);
    ButtonProgramStop->setEnabled(running);
    // A fresh start switches the preview to the run and drops the previous refusal.
    if (started) {
        showingRun_ = true;
        refusal_.clear();
    }
    PaintRows();
    // Only while the run is shown does each report redraw the preview, which moves the run's
    // current point on.
    if (showingRun_) RefreshPreview();
}

void TProgramPage::Edited()
{
    // Fills from SetProgram are ignored here; SetProgram calls Edited once afterwards.
    if (filling_) return;
    showingRun_ = false;
    refusal_.clear();
    RefreshPreview();
}

void TProgramPage::RefreshPreview()
{
    const std::vector<ProgramRow> rows = TableRows();
    const ParsedProgram parsed = ParseProgramRows(rows, EditRampStep->value(), bubblerPressureHpa_);
    MixtureProgram drawn;
    std::vector<TProfileFault> faults;
    faultyRows_.clear();
    std::string total;
    if (parsed.Program) {
        drawn = *parsed.Program;
        // Refusals name steps by their rows, counted from 1 as the table's.
        for (const StepProblem& p : refusal_) {
            // A problem naming step 0 or less points at no row, so it is left out of the marks.
            if (p.Step <= 0) continue;
            faults.push_back({p.Step - 1, StepProblemLine(p)});
            faultyRows_.push_back(p.Step - 1);
        }
    } else if (std::all_of(rows.begin(), rows.end(), [](const ProgramRow& r) {
                   return std::all_of(r.Fields.begin(), r.Fields.end(), [](const std::string& f) { return f.empty(); });
               })) {
        total = "No steps yet.";  // a table still to be filled is no error
    } else {
        // What comes before the faulty row is drawn, the fault where it ends.
        std::vector<ProgramRow> before = rows;
        // Example: rows 1 to 5 with an error at row 3 keep rows 1 and 2. If those parse, two steps
        // are drawn, the fault is placed at index 2 (the end of what is drawn) and row index 2 is
        // coloured. If the head fails too, nothing is drawn and the fault sits at index 0.
        std::erase_if(before, [&](const ProgramRow& r) { return r.Line >= parsed.Error.Line; });
        const ParsedProgram head = ParseProgramRows(before, EditRampStep->value(), bubblerPressureHpa_);
        if (head.Program) drawn = *head.Program;
        const std::string why = "Row " + std::to_string(parsed.Error.Line) + ": " + parsed.Error.Reason;
        faults.push_back({static_cast<int>(drawn.Steps.size()), why});
        faultyRows_.push_back(parsed.Error.Line - 1);
        total = why;
    }
    const ProgramSchedule schedule = ScheduleOf(drawn);
    // A shown run is drawn from the moment it started; the table alone is drawn from the clock's
    // now, which the timer moves on.
    const TDateTime start = showingRun_ ? status_.StartedAt : clock_.Now();
    if (parsed.Program) {
        // The total is built only for a readable table; the other branches have already set their
        // own text.
        const TDateTime end = start + schedule.TotalMinutes * OneMinute;
        total = "Total " + DurationText(schedule.TotalMinutes) + (schedule.Holds ? " before the held step" : "") +
                (showingRun_ ? ", ends " : ", ends if started now ") + FormatDateTime("mmm dd @ hh:nn:ss", end);
    }
    LabelProgramTotal->setText(QString::fromStdString(total));
    // The label turns red only for a table that fails to parse. An empty table has no fault and
    // stays plain.
    const bool unreadable = !parsed.Program && !faults.empty();
    LabelProgramTotal->setStyleSheet(unreadable ? QStringLiteral("color: rgb(200, 30, 30);") : QString());
    ProgramPreview->ShowPlan(schedule, start, std::move(faults));
    // The run's current point is its start plus the elapsed minutes, drawn against the form's plot
    // trace; otherwise the run layer is cleared.
    if (showingRun_)
        ProgramPreview->ShowRun(status_.StartedAt + status_.ElapsedMinutes * OneMinute, &form_.MixturePlot->Trace());
    else
        ProgramPreview->ShowRun(std::nullopt, nullptr);
    // The rows are repainted because faultyRows_ was rebuilt above.
    PaintRows();
}

void TProgramPage::PaintRows()
{
    // Colours are no edits.
    const QSignalBlocker quiet(TableProgram);
    // Without the blocker, setBackground would emit itemChanged, and Edited would then clear the
    // run view and the refusal.
    const int active = status_.ActiveStep;
    for (int row = 0; row < TableProgram->rowCount(); ++row) {
        // A default brush clears a colour left from an earlier paint.
        QBrush brush;
        if (std::find(faultyRows_.begin(), faultyRows_.end(), row) != faultyRows_.end()) brush = QBrush(FaultyStepColour);
        // The running step is painted last, so it wins over a fault. ActiveStep is compared
        // directly with the 0-based row.
        if (row == active) brush = QBrush(RunningStepColour);
        for (int column = 0; column < ColumnCount; ++column)
            if (QTableWidgetItem* item = TableProgram->item(row, column)) item->setBackground(brush);
    }
}

}  // namespace gasmixer
