// How soon a Stop closes the valves: from the Stop button's click on the
// window (a command posted to the mixer's thread) to the relay board's
// all-closed command at the simulator, in real time, with the mixer ticking
// on its own thread. In Bypass, in three Dilution methods (the humidified one
// with its wetting worker switching the bubbler) and at each of the flush's
// three waits, each a number of times at varied moments.
//
//   bench_stop                 10 stops in each case
//   bench_stop --stops N       N stops in each case
#include "bench/BenchMain.h"
#include "bench/BenchMixer.h"
#include "bench/BenchTiming.h"

#include <QCoreApplication>
#include <QPushButton>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace gasmixer::bench {
namespace {

using namespace std::chrono_literals;

constexpr double TargetP99Ms = 300.0;
constexpr auto GiveUpAfter = 20s;

// The first all-closed command the board received at or after `since`.
std::optional<Steady::time_point> ClosedAt(sim::SimulatorHost& host, Steady::time_point since)
{
    for (const sim::ValveCommand& command : host.RelayBoard().ValveLog())
        if (command.received >= since && command.mask == 0) return command.received;
    return std::nullopt;
}

// True once an open valve command came in after `since`: the case's mode really runs.
bool OpenedSince(sim::SimulatorHost& host, Steady::time_point since)
{
    const auto log = host.RelayBoard().ValveLog();
    return std::any_of(log.begin(), log.end(),
                       [&](const sim::ValveCommand& c) { return c.received >= since && c.mask != 0; });
}

struct Case {
    std::string name;
    std::function<void(BenchMixer&)> enter;  // puts the mixer in the mode
    Steady::duration before;                 // then runs this long, plus a varied part
};

std::vector<double> Measure(BenchMixer& mixer, const Case& c, int stops)
{
    std::vector<double> latencies;
    for (int i = 0; i < stops; ++i) {
        const Steady::time_point entered = Steady::now();
        c.enter(mixer);
        // Off the tick's beat, a different moment each time.
        Pass(c.before + std::chrono::milliseconds(37 * i % 250));
        if (!OpenedSince(mixer.Host(), entered)) throw std::runtime_error(c.name + ": no valve opened in the mode");
        const Steady::time_point clicked = Steady::now();
        mixer.Form().ButtonStop->click();
        std::optional<Steady::time_point> closed;
        while (!(closed = ClosedAt(mixer.Host(), clicked))) {
            if (Steady::now() - clicked > GiveUpAfter) throw std::runtime_error(c.name + ": the valves never closed");
            Pass(2ms);
        }
        latencies.push_back(Ms(*closed - clicked));
        mixer.Sync();
        Pass(300ms);  // Standby settles before the next case
    }
    return latencies;
}

int Run(int stops)
{
    BenchMixer mixer;
    mixer.Ready("O2", "N2");
    const auto apply = [](int a, int h2o) { return [a, h2o](BenchMixer& m) { m.Apply(a, h2o); }; };
    const auto flush = [](BenchMixer& m) { m.Form().ButtonFlush->click(); };
    const std::vector<Case> cases{
        {"Bypass", [](BenchMixer& m) { m.Form().ButtonBypass->click(); }, 1s},
        {"Dilution, A (constant) in B", apply(10000, 0), 2s},
        {"Dilution, A (pulse) in B", apply(300, 0), 2s},
        {"Dilution, A (constant) in B/H2O", apply(10000, 10000), 4s},
        {"Flush, bypass wait", flush, 1s},
        {"Flush, bubbler wait", flush, 4s},
        {"Flush, dry wait", flush, 8s},
    };
    std::printf("Stop clicked -> FE 28 00 at the simulator, %d stops in each case (ms)\n", stops);
    std::printf("%-34s %7s %7s %7s\n", "case", "median", "p99", "max");
    bool met = true;
    for (const Case& c : cases) {
        const std::vector<double> latencies = Measure(mixer, c, stops);
        if (latencies.size() != static_cast<std::size_t>(stops)) throw std::runtime_error(c.name + ": stops lost");
        const double p99 = Percentile(latencies, 0.99);
        std::printf("%-34s %7.1f %7.1f %7.1f%s\n", c.name.c_str(), Percentile(latencies, 0.5), p99,
                    *std::max_element(latencies.begin(), latencies.end()), p99 > TargetP99Ms ? "  over target" : "");
        std::fflush(stdout);
        met = met && p99 <= TargetP99Ms;
    }
    std::printf("target p99 <= %.0f ms: %s; errors shown %d\n", TargetP99Ms, met ? "met" : "MISSED", mixer.Errors());
    return met ? 0 : 1;
}

}  // namespace
}  // namespace gasmixer::bench

int main(int argc, char** argv)
{
    return gasmixer::bench::BenchMain(argc, argv, "bench_stop", "--stops", 10,
                                      [](double stops) { return gasmixer::bench::Run(static_cast<int>(stops)); });
}
