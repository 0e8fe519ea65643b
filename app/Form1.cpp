/*
 * Implements the main window's life: the constructor builds every tab, takes the session's
 * snapshot, attaches a queued view to the session, wires the controls, and FormCreate fills the
 * starting state and posts the first commands. Operator actions become MixerCommands through Post,
 * and the mixer's news comes back through the On overloads. Closing takes two steps: closeEvent
 * refuses the close while FormClose posts Close, and the window goes only once told::Closed
 * arrives, from the mixer or from the 15 s timer, which sets shutdownOver_ and calls close()
 * again.
 */
#include "app/Form1.h"

#include "app/AccuracyGroup.h"
#include "app/Fonts.h"
#include "app/ListBox.h"
#include "app/PageControl.h"
#include "app/RecordGridModel.h"
#include "app/RemoteGroup.h"
#include "app/SideSplitter.h"
#include "app/TextFlow.h"
#include "controls/RtFloatEdit.h"
#include "controls/RtIntegerEdit.h"
#include "controls/RtNumericUpDn.h"
#include "mixer/QueuedMixerView.h"
#include "remote/RemoteAccess.h"
#include "session/MixerSession.h"
#include "uncertainty/AccuracyStore.h"
#include "uncertainty/MixtureUncertainty.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <stdexcept>

namespace gasmixer {

namespace {

// The plan memo's starting pane width, used until the first resize.
constexpr int Memo4StartWidth = 533;
// On a resize the pane takes this share of the screen width: a 1920 px screen gives floor(768) =
// 768 px.
constexpr double Memo4ScreenShare = 0.4;
constexpr std::chrono::seconds ShutdownLimit{15};

// The notice of the TG tab as it was written, line by line.
constexpr const char* MemoTGDesignText =
    "This program was originally designed to calculate the mixture made by the mixer, but it is "
    "useful to know what happens afterthe mixer so this tab was added.\r\n"
    "\r\n"
    "Unfortunately, having exact information from outside the mixer is impossible and therefore "
    "the calculations on this tab are less precise and based on user provided information.\r\n"
    "\r\n"
    "TG mass flow controllers measure (and control) the passing mass and use conversion factor "
    "to ml/min. This conversion is not accurate to begin with. \r\n"
    "\r\n"
    "Each gas, and gas mixture, has it's own conversion factor that is not known, so the user "
    "should select the mass flow controller to operate with a gas that is the main component in "
    "the mixture, or a gas that has \r\n"
    "similar atomic weight than the main component of the mixture.\r\n"
    "\r\n"
    "Furthermore the unit 'ml/min' assumes a temperature, which is not provided, so for "
    "calculations here some temperature must be assumed in order to have an exact amount of "
    "moles.";

}  // namespace

namespace {

// Runs in the initializer list, so a session without remote access makes the constructor throw
// instead of binding remote_ to nothing.
RemoteAccess& RemoteOf(MixerSession& session)
{
    if (!session.Remote()) throw std::logic_error("the window's session has no remote access");
    return *session.Remote();
}

}  // namespace

TForm1::TForm1(FormServices services, MixerSession& session, QWidget* parent)
    : QMainWindow(parent),
      services_(std::move(services)),
      errors_(services_.dialogs, [this](const std::string& line) {
          MemoDevFeedback->appendPlainText(QString::fromStdString(line));
      }),
      session_(session),
      remote_(RemoteOf(session))
{
    setWindowTitle(QStringLiteral("Tarnis - Ortiva prototype"));
    setFont(WindowFont());
    resize(1069, 789);
    setWindowState(windowState() | Qt::WindowMaximized);

    // The tabs must exist before WireEvents connects their controls and before FormCreate fills
    // them.
    PageControl1 = new TPageControl(this);
    setCentralWidget(PageControl1);
    BuildSetupTab();
    BuildOperationTab();
    BuildMadeMixtureTab();
    BuildTGTab();
    BuildDebugTab();
    BuildProgramTab();

    // Taken before Attach, so the window starts from the mixer's current state.
    snapshot_ = session_.Snapshot();
    queuedView_ = std::make_unique<QueuedMixerView>(*this, *this);
    session_.Attach(*queuedView_);
    WireEvents();
    FormCreate();
}

TForm1::~TForm1()
{
    // A close that comes now finds no window to close.
    shutdownOver_ = true;
    // Detached here so the session stops telling a view that is about to be destroyed.
    session_.Detach(*queuedView_);
}

void TForm1::ReportError(const std::string& message) { errors_.Report(message); }

void TForm1::Post(MixerCommand command) { session_.Post(std::move(command)); }

void TForm1::WireEvents()
{
    PageControl1->SetOnChanging([this](bool& AllowChange) { PageControl1Changing(AllowChange); });
    connect(PageControl1, &TPageControl::Changed, this, &TForm1::PageControl1Change);

    connect(ButtonSetupFindPorts, &QPushButton::clicked, this, &TForm1::ButtonSetupFindPortsClick);
    connect(ButtonSetupValidate, &QPushButton::clicked, this, &TForm1::ButtonSetupValidateClick);
    connect(ButtonSetupRemembered, &QPushButton::clicked, this, &TForm1::ButtonSetupRememberedClick);
    connect(ListBoxPortSolenoid, &TListBox::Click, this, &TForm1::ListBoxPortSolenoidClick);
    connect(ListBoxPortMFC, &TListBox::Click, this, &TForm1::ListBoxPortMFCClick);
    connect(ListBoxSetupGas1, &TListBox::Click, this, &TForm1::ListBoxSetupGas1Click);
    connect(ListBoxSetupGas2, &TListBox::Click, this, &TForm1::ListBoxSetupGas2Click);
    connect(ListBoxSetupGas1, &TListBox::KeyUp, this, &TForm1::ListBoxSetupGas1KeyUp);
    connect(ListBoxSetupGas2, &TListBox::KeyUp, this, &TForm1::ListBoxSetupGas1KeyUp);

    // The four ppm fields share one handler, which tells them apart by its Sender argument.
    for (TRtIntegerEdit* ppmField :
         {RtIntegerEditGasAPPM, RtIntegerEditGasBPPM, RtIntegerEditH2Oppm, RtIntegerEdit2}) {
        connect(ppmField, &TRtIntegerEdit::OnValueChanged, this,
                &TForm1::RtIntegerEditGasAPPMValueChanged);
    }
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(RtDoubleEditBubblerPressure, &TRtDoubleEdit::OnValueChanged, this,
            &TForm1::RtDoubleEditBubblerPressureValueChanged);
    connect(ButtonDilution, &QPushButton::clicked, this, &TForm1::ButtonDilutionClick);
    connect(ButtonStop, &QPushButton::clicked, this, &TForm1::ButtonStopClick);
    connect(ButtonFlush, &QPushButton::clicked, this, &TForm1::ButtonFlushClick);
    connect(ButtonBypass, &QPushButton::clicked, this, &TForm1::ButtonBypassClick);
    connect(ButtonAddToCounter, &QPushButton::clicked, this, &TForm1::ButtonAddToCounterClick);
    connect(RtNumericUpDn1, &TRtNumericUpDn::OnValueChanged, this,
            &TForm1::RtNumericUpDn1ValueChanged);
    connect(RtNumericUpDn1, &TRtNumericUpDn::OnClick, this, &TForm1::RtNumericUpDn1Click);
    // Any one of these fields sends the whole Settings command.
    connect(RtIntegerEdit2, &TRtIntegerEdit::OnValueChanged, this, &TForm1::SendSettings);
    connect(RtDoubleEditCounter, &TRtDoubleEdit::OnValueChanged, this, &TForm1::SendSettings);
    connect(RtIntegerEditLineLost, &TRtIntegerEdit::OnValueChanged, this, &TForm1::SendSettings);
    connect(EditAutosaveFilename, &QLineEdit::textChanged, this, &TForm1::SendSettings);
    // These groups report through std::function members, not Qt signals.
    GroupBoxAccuracy->OnChanged = [this](const TAccuracySettings& accuracy) { AccuracyChanged(accuracy); };
    GroupBoxRemote->OnChanged = [this](const RemoteSettings& settings) { RemoteSettingsChanged(settings); };
}

// The fields the mixer reads during a run.
void TForm1::SendSettings()
{
    // Every field goes each time, not only the one that changed; the aim comes from accuracy_, not
    // from a field.
    Post(command::Settings{.StoreIntervalMinutes = RtIntegerEdit2->Value(),
                           .CounterHours = RtDoubleEditCounter->Value(),
                           .LineLostStopS = RtIntegerEditLineLost->Value(),
                           .AutosavePrefix = EditAutosaveFilename->text().toStdString(),
                           .BubblerPressureHpa = RtDoubleEditBubblerPressure->Value(),
                           .Aim = PlanAimOf(accuracy_)});
}

void TForm1::FormCreate()
{
    TSideSplitter::SetPaneWidth(Memo4, Memo4StartWidth);
    // The remembered accuracy is shown in its group and given to the remote model, and
    // SendSettings later derives the aim from it.
    accuracy_ = LoadRememberedAccuracy();
    GroupBoxAccuracy->SetSettings(accuracy_);
    remote_.Model().SetAccuracy(accuracy_);
    MemoTG->setPlainText(QString::fromStdString(FlowLines(MemoTGDesignText)));
    // Index 0 is the Setup tab, the first one built.
    PageControl1->SelectPageQuietly(0);
    // Valves 1 to 6 are drawn closed.
    for (int valve = 1; valve <= 6; ++valve) SetValveGraphics(valve, false);

    ColumnInfo = DefaultColumnInfo();
    for (const RColInfo& column : ColumnInfo) {
        // Columns with a negative ID or an empty caption get neither a caption nor a width.
        if (column.ColID < 0 || column.Caption.empty()) continue;
        RecordGrid.SetCell(column.ColID, 0, column.Caption);
        StringGrid1->setColumnWidth(column.ColID, column.ColW);
    }

    SaveDialog1.Filter = "Comma separated file (*.csv);;Text file (*.txt)";
    SaveDialog1.DefaultExt = "csv";

    // The remembered fields are restored before SendSettings, so the first Settings command
    // carries them.
    RestoreRememberedFields();
    StartRemoteAccess();
    SendSettings();
    ButtonSetupFindPortsClick();
    RtNumericUpDn1Click(RtNumericUpDn1);
    // Posted last, after the settings and the port search.
    Post(command::LookAfterEarlierRuns{});
}

void TForm1::FormResize()
{
    // The plan memo follows the screen, not the window, so that it keeps a
    // readable width when the window is made small.
    const int screenWidth = screen()->geometry().width();
    TSideSplitter::SetPaneWidth(Memo4, static_cast<int>(std::floor(screenWidth * Memo4ScreenShare)));
}

void TForm1::FormClose()
{
    // closeEvent calls this on each close attempt, including the final close() from On(Closed);
    // only the first attempt starts the shut-down.
    if (closed_) return;
    closed_ = true;
    // The set-up is remembered before Close is posted.
    RememberSetup();
    On(told::StatusText{"Closing the mixer"});
    Post(command::Close{});
    // The mixer's own waits end within about 12 s; the window never outstays 15.
    QTimer::singleShot(ShutdownLimit, this, [this] {
        if (shutdownOver_) return;
        On(told::Closed{{{"the shut-down did not end within 15 s"}}});
    });
}

void TForm1::On(const told::Closed& news)
{
    // The mixer's Closed and the timer's go through here, and whichever comes second returns at
    // this check.
    if (shutdownOver_) return;
    shutdownOver_ = true;
    TellUnsafe(news.Outcome);
    // close() runs closeEvent again, which now accepts, while FormClose returns at closed_.
    close();
}

void TForm1::StopBySignal(int signalNumber)
{
    // Any open box is closed first, so it does not hold the close.
    services_.dialogs.CloseOpenBox();
    if (closed_) {
        On(told::DevFeedback{"Signal " + std::to_string(signalNumber) + " during the shut-down: ignored"});
        return;
    }
    // Goes through closeEvent and FormClose like the close button, so the window stays until the
    // shut-down ends.
    close();
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // The base handler runs first, then the plan memo is resized to its share of the screen.
    FormResize();
}

// The window stays, its event loop running, until the mixer has shut down.
void TForm1::closeEvent(QCloseEvent* event)
{
    FormClose();
    // The first attempt is refused; the window goes on the close() that On(Closed) makes.
    if (shutdownOver_) event->accept();
    else event->ignore();
}

}  // namespace gasmixer
