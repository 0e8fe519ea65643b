/*
 * Drives the program's window offscreen as an operator would, against a simulator host, while the
 * mixer runs on a thread of its own. The constructor moves the working folder into a scratch
 * folder, builds the session and then the window on it, and points application errors at the
 * window. The destructor undoes these steps in reverse. Ready and Apply click lists, tabs and
 * buttons through QTest, with Sync between steps so that each click has reached the mixer and come
 * back to the window before the next one. QuietDialogs stands in for every box that would block.
 */
#include "bench/BenchMixer.h"

#include "app/GuardedApplication.h"
#include "app/ListBox.h"
#include "app/PageControl.h"
#include "controls/RtIntegerEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace gasmixer::bench {
namespace {

constexpr int OperationPage = 1;

GuardedApplication& Application() { return static_cast<GuardedApplication&>(*qApp); }

void ClickItem(TListBox& list, const std::string& text)
{
    const auto found = list.findItems(QString::fromStdString(text), Qt::MatchExactly);
    // Zero matches or several both throw, so a name that also appears in another item cannot be
    // clicked by mistake.
    if (found.size() != 1) throw std::runtime_error("no single list item " + text);
    const QRect rect = list.visualItemRect(found.first());
    // The click lands on the viewport at the item's centre, so the list's own mouse handling
    // selects it.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rect.center());
}

}  // namespace

void QuietDialogs::Information(const std::string& text) { std::fprintf(stderr, "information: %s\n", text.c_str()); }

OperatorDialogs::Answer QuietDialogs::Question(const std::string& text, const std::string&)
{
    std::fprintf(stderr, "question answered No: %s\n", text.c_str());
    // Every question gets No, whatever its title.
    return Answer::No;
}

void QuietDialogs::Error(const std::string& text)
{
    ++errors_;
    std::fprintf(stderr, "error: %s\n", text.c_str());
}

// Returning no path acts as a cancelled dialog.
std::optional<std::string> QuietDialogs::SaveFile(const SaveDialogSettings&) { return std::nullopt; }

BenchMixer::BenchMixer(std::optional<ListenAddress> api)
    : oldFolder_(std::filesystem::current_path().string()),
      host_({.announce = false, .waterTemperature = 20.0, .pacing = true, .trace = [this](std::string_view line) {
                 // Each traced line containing " <- " is counted as one request received by a
                 // simulated instrument.
                 if (line.find(" <- ") != std::string_view::npos) ++framesReceived_;
             }})
{
    // The constructor throws before any folder or environment change if there is no scratch
    // folder.
    if (!scratch_.isValid()) throw std::runtime_error("no scratch folder");
    const std::string folder = scratch_.path().toStdString();
    // The working folder and XDG_STATE_HOME both point into the scratch folder, so files written
    // under either are removed with it.
    std::filesystem::current_path(folder);
    ::setenv("XDG_STATE_HOME", folder.c_str(), 1);

    // The lambda holds a copy of the simulator's two paths, so the window is only ever offered
    // these ports.
    const std::vector<TPortChoice> ports{host_.MfcLinePath(), host_.RelayBoardPath()};
    // The session is created and started first because the window is built on it.
    session_ = std::make_unique<MixerSession>(MixerServices{.clock = clock_},
                                              MixerSession::Options{.remote = MixerSession::RemoteOptions{}});
    session_->StartThread();
    form_ = std::make_unique<TForm1>(
        FormServices{.clock = clock_, .listPorts = [ports] { return ports; }, .dialogs = dialogs_, .api = std::move(api)},
        *session_);
    // The handler captures this, which is why the destructor clears it before destroying the
    // window.
    Application().SetErrorHandler([this](const std::string& message) { form_->ReportError(message); });
    form_->show();
    QApplication::processEvents();
}

BenchMixer::~BenchMixer()
{
    Application().SetErrorHandler({});
    // The window goes before the session it refers to.
    form_.reset();
    session_.reset();
    std::error_code ignored;
    // This overload reports failure in ignored instead of throwing from the destructor; it runs
    // before scratch_, the first member, is destroyed.
    std::filesystem::current_path(oldFolder_, ignored);
}

void BenchMixer::Ready(const std::string& gasA, const std::string& gasB)
{
    ClickItem(*form_->ListBoxPortSolenoid, host_.RelayBoardPath());
    ClickItem(*form_->ListBoxPortMFC, host_.MfcLinePath());
    // Sync lets the mixer take both ports before the gases are chosen.
    Sync();
    ClickItem(*form_->ListBoxSetupGas1, gasA);
    ClickItem(*form_->ListBoxSetupGas2, gasB);
    Sync();
    TGuardedTabBar* bar = form_->PageControl1->TabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(OperationPage).center());
    // The tab click alone does not prove the change happened; the active page shows whether the
    // window accepted it.
    if (form_->PageControl1->ActivePageIndex() != OperationPage)
        throw std::runtime_error("the equipment or the gases were not accepted");
}

void BenchMixer::Apply(int gasAPpm, int h2oPpm)
{
    form_->RtIntegerEditGasAPPM->SetValue(gasAPpm);
    Sync();
    form_->RtIntegerEditH2Oppm->SetValue(h2oPpm);
    // Sync after each field gives the mixer each value before the button is clicked.
    Sync();  // the water reading balanced the fields
    QTest::mouseClick(form_->ButtonDilution, Qt::LeftButton);
    Sync();
}

void BenchMixer::Sync()
{
    // Ask returns only after the mixer thread has run the trivial read, so everything posted
    // before it has run too; processEvents then delivers the window's pending news.
    Ask([](TMixer&) { return true; });
    QApplication::processEvents();
}

void UseOffscreenPlatform()
{
    // A platform already set in the environment is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

}  // namespace gasmixer::bench
