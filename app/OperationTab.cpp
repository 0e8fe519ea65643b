/*
 * Builds the "Operation" page of the main window and adds it to PageControl1, so that control must
 * exist first. A fixed-size schematic label sits above a row of three columns: the operating
 * status with its mode buttons, the desired mixture with its fractions and gas B flow limit, and
 * the autosave, countdown and storage-interval settings. That content scrolls inside a frameless
 * scroll area that takes all spare width. Beside it are a splitter and the plan memo, with the
 * uncertainty bar beneath the memo. Each widget is kept in a TForm1 member, so other methods of
 * the form can fill and read it.
 */
#include "app/Form1.h"

#include "app/Fonts.h"
#include "app/PageControl.h"
#include "app/PlanUncertaintyBar.h"
#include "app/SideSplitter.h"
#include "controls/RtFloatEdit.h"
#include "controls/RtIntegerEdit.h"
#include "controls/RtNumericUpDn.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextDocument>
#include <QVBoxLayout>

namespace gasmixer {

namespace {

// The schematic's size in pixels. Image1 is fixed to it, so a narrow window scrolls the content
// rather than shrinking the picture.
constexpr int SchematicWidth = 998;
constexpr int SchematicHeight = 318;

// Makes a mode button, owned by the given parent, whose caption and tooltip are read as UTF-8.
QPushButton* NewModeButton(const char* caption, const char* hint, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setToolTip(QString::fromUtf8(hint));
    return button;
}

}  // namespace

void TForm1::BuildOperationTab()
{
    TabSheet1 = new QWidget;
    // Holds everything to the left of the plan memo. It is handed to the scroll area below, which
    // then owns it.
    auto* content = new QWidget;

    Image1 = new QLabel(content);
    Image1->setFixedSize(SchematicWidth, SchematicHeight);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    GroupBox8 = new QGroupBox(QStringLiteral("Operating status"), content);
    Label9 = new QLabel(QStringLiteral("Mixer status:"), GroupBox8);
    LabelStatus = new QLabel(QStringLiteral("Undefined"), GroupBox8);
    // The delivery warning and the mixer alarm share one style and both start hidden. A hidden
    // label takes no room in the grid, so the buttons below move down only while one is shown.
    LabelDeliveryWarning = new QLabel(GroupBox8);
    LabelDeliveryWarning->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    LabelDeliveryWarning->setWordWrap(true);
    // Wrapped to the column as it is: a warning must not shift the groups beside it.
    LabelDeliveryWarning->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    LabelDeliveryWarning->hide();
    LabelMixerAlarm = new QLabel(GroupBox8);
    LabelMixerAlarm->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    LabelMixerAlarm->setWordWrap(true);
    LabelMixerAlarm->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    LabelMixerAlarm->hide();
    ButtonStop = NewModeButton(
        "Stop",
        "Stops whatever the mixer is doing and closes all valves as quickly as possible. Note, "
        "that disconnecting the main power is more reliable way to disable the mixer in case of "
        "emergency.",
        GroupBox8);
    ButtonFlush = NewModeButton(
        "Flush",
        "Short procedure to remove some of the existing gases in the mixer. Multiple rounds of "
        "flushing may be required when input gas types are changed.",
        GroupBox8);
    ButtonBypass = NewModeButton("Bypass", "Switch immediately from diluted mixture to pure, dry gas B.",
                                 GroupBox8);
    ButtonDilution = NewModeButton("Apply Mixture", "Create mixture according user wishes.", GroupBox8);
    auto* status = new QGridLayout(GroupBox8);
    // The flush steps say what they do in a sentence: it wraps below the
    // caption instead of being cut off, in room kept for two lines.
    LabelStatus->setWordWrap(true);
    LabelStatus->setMinimumHeight(2 * LabelStatus->fontMetrics().lineSpacing());
    // Top alignment keeps a one-line status level with its caption while the reserved second line
    // stays empty.
    LabelStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Each widget spans both grid columns, in this order: caption, status, alarm, warning, then
    // the four mode buttons.
    status->addWidget(Label9, 0, 0, 1, 2);
    status->addWidget(LabelStatus, 1, 0, 1, 2);
    status->addWidget(LabelMixerAlarm, 2, 0, 1, 2);
    status->addWidget(LabelDeliveryWarning, 3, 0, 1, 2);
    status->addWidget(ButtonStop, 4, 0, 1, 2);
    status->addWidget(ButtonFlush, 5, 0, 1, 2);
    status->addWidget(ButtonBypass, 6, 0, 1, 2);
    status->addWidget(ButtonDilution, 7, 0, 1, 2);
    // The empty row 8 takes all spare height, so rows 0 to 7 stay packed at the top of the group.
    status->setRowStretch(8, 1);

    GroupBox7 = new QGroupBox(QStringLiteral("Desired mixture"), content);
    GroupBox9 = new QGroupBox(QStringLiteral("Fractions ppm"), GroupBox7);
    LabelGasAPPM = new QLabel(QStringLiteral("Gas A"), GroupBox9);
    RtIntegerEditGasAPPM = new TRtIntegerEdit(GroupBox9);
    // Gas A and water are each capped at 1000000 ppm, the whole of the mixture.
    RtIntegerEditGasAPPM->SetMaxValue(1000000);
    RtIntegerEditGasAPPM->SetValue(150);
    LabelGasBPPM = new QLabel(QStringLiteral("Gas B"), GroupBox9);
    RtIntegerEditGasBPPM = new TRtIntegerEdit(GroupBox9);
    // 999850 is 1000000 minus gas A's 150 and water's 0, so the starting values already add up to
    // a million.
    RtIntegerEditGasBPPM->SetValue(999850);
    RtIntegerEditGasBPPM->setEnabled(false);  // always what gas A and water leave
    LabelH2Oppm = new QLabel(QStringLiteral("H2O"), GroupBox9);
    RtIntegerEditH2Oppm = new TRtIntegerEdit(GroupBox9);
    // Eight characters leave room for the largest allowed value, 1000000, which has seven.
    RtIntegerEditH2Oppm->setMaxLength(8);
    RtIntegerEditH2Oppm->SetMaxValue(1000000);
    RtIntegerEditH2Oppm->SetValue(0);
    Button2 = new QPushButton(QStringLiteral("Max"), GroupBox9);
    Label8 = new QLabel(QStringLiteral("pH2O (atm)"), GroupBox9);
    RtIntegerEditpH2O = new TRtDoubleEdit(GroupBox9);
    RtIntegerEditpH2O->SetFormat(QStringLiteral("0.000 000"));
    RtIntegerEditpH2O->SetDoHashes(true);
    RtIntegerEditpH2O->setEnabled(false);  // follows the bubbler temperature
    // Starts with no text and sits in the column to the right of the pH2O edit.
    Label14 = new QLabel(GroupBox9);
    LabelBubblerPressure = new QLabel(QStringLiteral("Bubbler pressure (hPa)"), GroupBox9);
    RtDoubleEditBubblerPressure = new TRtDoubleEdit(GroupBox9);
    RtDoubleEditBubblerPressure->SetFormat(QStringLiteral("0.00"));
    // Entries are held between 100 and 2000 hPa. The start value is StandardPressureHpa, which the
    // tooltip calls the default of one atmosphere.
    RtDoubleEditBubblerPressure->SetMinValue(100.0);
    RtDoubleEditBubblerPressure->SetMaxValue(2000.0);
    RtDoubleEditBubblerPressure->SetValue(StandardPressureHpa);
    const QString pressureTip = QStringLiteral(
        "The absolute pressure in the bubbler: the room's pressure plus the water head over the gas inlet and "
        "the back-pressure of what follows the bubbler. Until a pressure is entered, the default of one "
        "atmosphere counts as not measured (± 35 hPa in the uncertainty).");
    RtDoubleEditBubblerPressure->setToolTip(pressureTip);
    // The label carries the same tooltip as the edit, so hovering over either one explains what
    // "not measured" means.
    LabelPressureNotMeasured = new QLabel(QStringLiteral("not measured"), GroupBox9);
    LabelPressureNotMeasured->setToolTip(pressureTip);
    auto* fractions = new QGridLayout(GroupBox9);
    fractions->addWidget(LabelGasAPPM, 0, 0);
    fractions->addWidget(RtIntegerEditGasAPPM, 0, 1);
    fractions->addWidget(LabelGasBPPM, 1, 0);
    fractions->addWidget(RtIntegerEditGasBPPM, 1, 1);
    fractions->addWidget(LabelH2Oppm, 2, 0);
    fractions->addWidget(RtIntegerEditH2Oppm, 2, 1);
    fractions->addWidget(Button2, 2, 2);
    fractions->addWidget(Label8, 3, 0);
    fractions->addWidget(RtIntegerEditpH2O, 3, 1);
    fractions->addWidget(Label14, 3, 2);
    fractions->addWidget(LabelBubblerPressure, 4, 0);
    fractions->addWidget(RtDoubleEditBubblerPressure, 4, 1);
    fractions->addWidget(LabelPressureNotMeasured, 4, 2);

    GroupBox6 = new QGroupBox(QStringLiteral("Max flow"), GroupBox7);
    Label13 = new QLabel(QStringLiteral("Gas B limit (g/min)"), GroupBox6);
    RtNumericUpDn1 = new TRtNumericUpDn(GroupBox6);
    // Moves in steps of 0.001 g/min, shows six decimals and is capped at 2 g/min.
    RtNumericUpDn1->SetIncrement(0.001);
    RtNumericUpDn1->SetBtnWidth(15);
    RtNumericUpDn1->SetDecimalPlaces(6);
    RtNumericUpDn1->SetMaxValue(2.0);
    RtNumericUpDn1->SetValue(0.4);
    auto* maxFlow = new QHBoxLayout(GroupBox6);
    maxFlow->addWidget(Label13);
    maxFlow->addWidget(RtNumericUpDn1);

    auto* desired = new QVBoxLayout(GroupBox7);
    desired->addWidget(GroupBox9);
    desired->addWidget(GroupBox6);
    desired->addStretch();

    GroupBox11 = new QGroupBox(QStringLiteral("Autosave filename"), content);
    // The starting text is the word Filename itself, not a placeholder, so it reads back as that
    // name until it is changed.
    EditAutosaveFilename = new QLineEdit(QStringLiteral("Filename"), GroupBox11);
    Label17 = new QLabel(QStringLiteral("Last autosave: never"), GroupBox11);
    auto* autosave = new QVBoxLayout(GroupBox11);
    autosave->addWidget(EditAutosaveFilename);
    autosave->addWidget(Label17);

    GroupBox12 = new QGroupBox(QStringLiteral("Automatic stop countdown"), content);
    ButtonAddToCounter = new QPushButton(QStringLiteral("Add hours to counter"), GroupBox12);
    RtDoubleEditCounter = new TRtDoubleEdit(GroupBox12);
    RtDoubleEditCounter->SetDoHashes(true);
    // The countdown starts at 24, in the hours that the button's caption names.
    RtDoubleEditCounter->SetValue(24.0);
    auto* counter = new QHBoxLayout(GroupBox12);
    counter->addWidget(ButtonAddToCounter);
    counter->addWidget(RtDoubleEditCounter);

    GroupBox13 = new QGroupBox(QStringLiteral("Data store interval (m)"), content);
    RtIntegerEdit2 = new TRtIntegerEdit(GroupBox13);
    // The storage interval runs up to 60 minutes and starts at 1.
    RtIntegerEdit2->SetMaxValue(60);
    RtIntegerEdit2->SetValue(1);
    auto* interval = new QHBoxLayout(GroupBox13);
    interval->addWidget(RtIntegerEdit2);

    auto* settings = new QVBoxLayout;
    settings->addWidget(GroupBox11);
    settings->addWidget(GroupBox12);
    settings->addWidget(GroupBox13);
    settings->addStretch();

    // Left to right: status, desired mixture, then the settings column. The final stretch keeps
    // the groups at their natural widths on the left.
    auto* controls = new QHBoxLayout;
    controls->addWidget(GroupBox8);
    controls->addWidget(GroupBox7);
    controls->addLayout(settings);
    controls->addStretch();

    // The schematic sits above the row of groups, and the stretch below pushes both to the top of
    // the scrolled area.
    auto* column = new QVBoxLayout(content);
    column->addWidget(Image1);
    column->addLayout(controls);
    column->addStretch();

    // The schematic keeps its size; a small window scrolls it rather than
    // squeezing the plan memo.
    auto* scroller = new QScrollArea;
    scroller->setWidget(content);
    // With a resizable widget, the content widens along with the window. Its minimum size still
    // forces scroll bars when the window is narrower.
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);

    // The plan memo uses the monospaced font, no wrapping and right alignment, so columns of text
    // line up at the right edge. Both scroll bars always show, so the memo's width never changes
    // when a plan becomes longer or wider.
    Memo4 = new QPlainTextEdit;
    Memo4->setFont(CourierNewFont());
    Memo4->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo4->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo4->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Alignment is set on the document's default text option, which applies to every block,
    // including text added later.
    QTextOption rightAligned = Memo4->document()->defaultTextOption();
    rightAligned.setAlignment(Qt::AlignRight);
    Memo4->document()->setDefaultTextOption(rightAligned);
    // The side splitter is built around the memo and sits between the scrolled content and the
    // plan column.
    Splitter1 = new TSideSplitter(Memo4);

    auto* page = new QHBoxLayout(TabSheet1);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    // A stretch of 1 gives the scrolled content all the spare width, while the splitter and the
    // plan column keep theirs.
    page->addWidget(scroller, 1);
    page->addWidget(Splitter1);
    // The plan's expected mixture under it, as wide as the memo.
    PlanUncertaintyBar = new TPlanUncertaintyBar(TabSheet1);
    // An Ignored width means the bar's own size hint never widens the plan column, and a Fixed
    // height keeps the bar at its hint.
    PlanUncertaintyBar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* planColumn = new QVBoxLayout;
    planColumn->setSpacing(0);
    // The memo takes the column's spare height, and the bar keeps only its fixed height.
    planColumn->addWidget(Memo4, 1);
    planColumn->addWidget(PlanUncertaintyBar);
    page->addLayout(planColumn);

    PageControl1->AddPage(TabSheet1, QStringLiteral("Operation"));
}

}  // namespace gasmixer
