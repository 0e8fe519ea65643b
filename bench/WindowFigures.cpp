#include "bench/WindowFigures.h"

#include <QCoreApplication>
#include <QInputDevice>
#include <QKeyEvent>
#include <QLineEdit>

#include <atomic>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

namespace gasmixer::bench {
namespace {

using namespace std::chrono_literals;

constexpr auto ProbeEvery = 1ms;
constexpr auto KeyEvery = 37ms;  // off the tick's beat

// Types into a field from a thread of its own, one key every KeyEvery:
// alternately a letter and a backspace, so the text stays short.
class Typist {
public:
    explicit Typist(QLineEdit& field) : field_(field)
    {
        // Made here, on the window thread, not lazily by the first key event.
        QInputDevice::primaryKeyboard();
        // Through a context of its own: keys still on their way find no Typist.
        QObject::connect(&field_, &QLineEdit::textChanged, &context_, [this] {
            const std::lock_guard lock(mutex_);
            if (sentAt_) latenciesMs_.push_back(Ms(Steady::now() - *sentAt_));
            sentAt_.reset();
        });
        thread_ = std::thread([this] { Type(); });
    }
    ~Typist()
    {
        stop_ = true;
        thread_.join();
    }

    std::vector<double> Latencies()
    {
        const std::lock_guard lock(mutex_);
        return latenciesMs_;
    }

private:
    void Type()
    {
        bool letter = true;
        while (!stop_) {
            std::this_thread::sleep_for(KeyEvery);
            {
                const std::lock_guard lock(mutex_);
                if (sentAt_) continue;  // the last key is not in yet
                sentAt_ = Steady::now();
            }
            const int key = letter ? Qt::Key_A : Qt::Key_Backspace;
            const QString text = letter ? QStringLiteral("a") : QString();
            QCoreApplication::postEvent(&field_, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
            QCoreApplication::postEvent(&field_, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
            letter = !letter;
        }
    }

    QLineEdit& field_;
    QObject context_;
    std::mutex mutex_;
    std::optional<Steady::time_point> sentAt_;
    std::vector<double> latenciesMs_;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

}  // namespace

WindowFigures MeasureWindow(BenchMixer& mixer, Steady::duration length)
{
    TForm1& form = mixer.Form();
    WindowFigures figures;
    const std::size_t framesBefore = mixer.FramesReceived();

    std::optional<Steady::time_point> lastTick;
    double heldThisTick = 0.0;
    const auto ticked = form.TickedHook;
    const auto rowStored = form.RowStoredHook;
    form.TickedHook = [&] {
        const Steady::time_point now = Steady::now();
        if (lastTick) {
            figures.periodsMs.push_back(Ms(now - *lastTick));
            figures.heldMs.push_back(heldThisTick);
        }
        lastTick = now;
        heldThisTick = 0.0;
        if (ticked) ticked();
    };
    form.RowStoredHook = [&](const RecordRow& record) {
        ++figures.rows;
        if (rowStored) rowStored(record);
    };

    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    Steady::time_point lastProbe = Steady::now();
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const Steady::time_point now = Steady::now();
        heldThisTick = std::max(heldThisTick, Ms(now - lastProbe - ProbeEvery));
        lastProbe = now;
    });
    probe.start(ProbeEvery);

    {
        Typist typist(*form.EditAutosaveFilename);
        // A loop of its own: the application's quit would close the window,
        // and a closed window's mixer rightly ticks no more.
        Pass(length);
        figures.keyMs = typist.Latencies();
    }
    probe.stop();
    form.TickedHook = ticked;
    form.RowStoredHook = rowStored;
    figures.frames = mixer.FramesReceived() - framesBefore;
    return figures;
}

void CheckMeasured(const std::string& what, const WindowFigures& f, bool stores)
{
    if (f.periodsMs.size() < 10) throw std::runtime_error(what + ": the mixer hardly ticked");
    if (f.frames == 0) throw std::runtime_error(what + ": no frame reached the instruments");
    if (stores && f.rows == 0) throw std::runtime_error(what + ": no row was stored");
    if (f.keyMs.empty()) throw std::runtime_error(what + ": no key reached the field");
}

}  // namespace gasmixer::bench
