// The control tick on the mixer's thread in real time, against the simulator
// (line pacing on), and the window beside it: in Standby, a constant-flow
// Dilution, a pulse Dilution and a humidified Dilution,
//   - the tick period, from the ticks the window is told of;
//   - how long the window thread is held at a time, from a 1 ms probe timer
//     on it: its lateness, the longest in each tick's span;
//   - the latency of a key typed into a text field, posted from another
//     thread, until the field has taken it.
//
//   bench_ticks                one minute in each mode
//   bench_ticks --minutes N    N minutes in each mode
#include "bench/BenchMain.h"
#include "bench/BenchMixer.h"
#include "bench/WindowFigures.h"

#include <QPushButton>

#include <chrono>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

namespace gasmixer::bench {
namespace {

WindowFigures Measure(BenchMixer& mixer, double minutes)
{
    const auto length = std::chrono::duration<double>(minutes * 60.0);
    return MeasureWindow(mixer, std::chrono::duration_cast<Steady::duration>(length));
}

void PrintRow(const std::string& mode, const WindowFigures& f)
{
    std::printf("%-34s %5zu  %6.1f %6.1f %6.1f   %5.1f %5.1f %5.1f   %5.1f %5.1f %5.1f  %6zu %5zu\n", mode.c_str(),
                f.periodsMs.size(), Percentile(f.periodsMs, 0.5), Percentile(f.periodsMs, 0.99), Max(f.periodsMs),
                Percentile(f.heldMs, 0.5), Percentile(f.heldMs, 0.99), Max(f.heldMs), Percentile(f.keyMs, 0.9),
                Percentile(f.keyMs, 0.99), Max(f.keyMs), f.frames, f.rows);
    std::fflush(stdout);
}

void Run(double minutes)
{
    BenchMixer mixer;
    TForm1& form = mixer.Form();
    mixer.Ready("O2", "N2");

    std::printf("mixer tick and window thread against the simulator, %.1f min in each mode (ms)\n", minutes);
    std::printf("%-34s %5s  %6s %6s %6s   %5s %5s %5s   %5s %5s %5s  %6s %5s\n", "mode", "ticks", "period",
                "p99", "max", "held", "p99", "max", "key90", "p99", "max", "frames", "rows");

    form.ButtonStop->click();
    mixer.Sync();
    WindowFigures standby = Measure(mixer, minutes);
    PrintRow("Standby", standby);
    CheckMeasured("Standby", standby, false);

    struct Mixture {
        int gasAPpm;
        int h2oPpm;
        const char* method;
    };
    for (const Mixture& mixture : {Mixture{10000, 0, "A (constant) in B"}, Mixture{300, 0, "A (pulse) in B"},
                                   Mixture{10000, 10000, "A (constant) in B/H2O"}}) {
        mixer.Apply(mixture.gasAPpm, mixture.h2oPpm);
        const std::string method = form.Snapshot().MixingMethod;
        if (method != mixture.method) throw std::runtime_error("planned " + method + ", not " + mixture.method);
        const std::string mode = "Dilution, " + method;
        const WindowFigures figures = Measure(mixer, minutes);
        PrintRow(mode, figures);
        CheckMeasured(mode, figures, true);
    }
    std::printf("errors shown %d\n", mixer.Errors());
}

}  // namespace
}  // namespace gasmixer::bench

int main(int argc, char** argv)
{
    return gasmixer::bench::BenchMain(argc, argv, "bench_ticks", "--minutes", 1.0, [](double minutes) {
        gasmixer::bench::Run(minutes);
        return 0;
    });
}
