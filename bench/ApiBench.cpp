// The window's remote access, against the simulator (line pacing on): its
// server on the window thread, the mixer in a constant-flow Dilution on a
// thread of its own, the clients on threads of their own.
//   a) GET /api/v1/status at 200 requests/s from 20 kept-alive clients, each
//      on a schedule of its own: the latency from the request's first byte
//      sent to its answer's last byte read;
//   b) the tick period and the window's key latency as bench_ticks measures
//      them, without event streams, with 10 open, and without again;
//   c) 1 000 event streams opened and closed one after another: the resident
//      memory after 100 of them and after 1 000 more.
//
//   bench_api                  60 s for each measured stretch of a) and b)
//   bench_api --seconds N      N s
#include "app/RemoteGroup.h"
#include "bench/BenchMain.h"
#include "bench/BenchMixer.h"
#include "bench/BenchTiming.h"
#include "bench/PlainHttp.h"
#include "bench/WindowFigures.h"
#include "remote/RemoteAccess.h"

#include <QPushButton>

#include <atomic>
#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace gasmixer::bench {
namespace {

using namespace std::chrono_literals;

constexpr int StatusClients = 20;
constexpr auto StatusEvery = 100ms;  // each client's 10 requests/s
constexpr double StatusTargetP99Ms = 10.0;
constexpr int Streams = 10;
constexpr int WarmUpCycles = 100;
constexpr int Cycles = 1000;
constexpr double RssTolerance = 0.02;
// With streams, a figure may pass the worse of the two stretches without
// them by this much before it counts as worse than the noise.
constexpr double MedianTolerance = 0.10;
constexpr double TailTolerance = 0.25;
constexpr double TailFloorMs = 5.0;
constexpr auto GiveUpAfter = 30s;

// The window's own remote access, served on the window thread.
class ServedWindow {
public:
    explicit ServedWindow(BenchMixer& mixer)
        : remote_(*mixer.Session().Remote()), token_(mixer.Form().GroupBoxRemote->Settings().ReadToken)
    {
        if (!remote_.Port() || !remote_.Server()) throw std::runtime_error("the window does not serve");
        if (token_.empty()) throw std::runtime_error("the window has no read token");
    }

    std::uint16_t Port() const { return *remote_.Port(); }
    const std::string& Token() const { return token_; }
    std::size_t EventStreamCount() { return remote_.Server()->EventStreamCount(); }

private:
    RemoteAccess& remote_;
    const std::string token_;
};

// Runs `work` on `threads` threads of their own while the window thread
// serves; rethrows the first failure.
void OnClientThreads(int threads, const std::function<void(int)>& work)
{
    std::atomic<int> done = 0;
    std::vector<std::string> errors(static_cast<std::size_t>(threads));
    std::vector<std::thread> clients;
    for (int i = 0; i < threads; ++i)
        clients.emplace_back([&, i] {
            try {
                work(i);
            } catch (const std::exception& error) {
                errors[static_cast<std::size_t>(i)] = error.what();
            }
            ++done;
        });
    while (done < threads) Pass(5ms);
    for (std::thread& client : clients) client.join();
    for (const std::string& error : errors)
        if (!error.empty()) throw std::runtime_error(error);
}

// ---- a) status under load

struct StatusLoad {
    std::vector<double> latenciesMs;  // of the answers 200
    std::size_t sent = 0;
    std::size_t connections = 0;
};

StatusLoad LoadStatus(const ServedWindow& served, Steady::duration length)
{
    std::vector<StatusLoad> each(StatusClients);
    const Steady::time_point start = Steady::now() + 100ms;
    OnClientThreads(StatusClients, [&](int i) {
        StatusLoad& mine = each[static_cast<std::size_t>(i)];
        auto connection = std::make_unique<PlainHttp>(served.Port());
        ++mine.connections;
        for (Steady::time_point at = start + i * StatusEvery / StatusClients; at < start + length;
             at += StatusEvery) {
            std::this_thread::sleep_until(at);
            const Steady::time_point sent = Steady::now();
            ++mine.sent;
            const PlainHttp::Answer answer = connection->Get("/api/v1/status", served.Token());
            if (answer.Status == 200) mine.latenciesMs.push_back(Ms(Steady::now() - sent));
            if (answer.Status == 0 || answer.Close) {
                connection = std::make_unique<PlainHttp>(served.Port());
                ++mine.connections;
            }
        }
    });
    StatusLoad all;
    for (const StatusLoad& load : each) {
        all.sent += load.sent;
        all.connections += load.connections;
        all.latenciesMs.insert(all.latenciesMs.end(), load.latenciesMs.begin(), load.latenciesMs.end());
    }
    return all;
}

bool StatusPart(const ServedWindow& served, Steady::duration length)
{
    const StatusLoad load = LoadStatus(served, length);
    if (load.latenciesMs.empty()) throw std::runtime_error("a) no status request was answered");
    const double seconds = std::chrono::duration<double>(length).count();
    const double p99 = Percentile(load.latenciesMs, 0.99);
    const bool allAnswered = load.latenciesMs.size() == load.sent;
    std::printf("\na) GET /api/v1/status, %d clients, %.0f s (ms)\n", StatusClients, seconds);
    std::printf("%8s %8s %8s %11s %7s %7s %7s %7s\n", "sent", "200", "req/s", "connections", "p50", "p99", "max",
                "target");
    std::printf("%8zu %8zu %8.1f %11zu %7.2f %7.2f %7.2f %7.1f  %s\n", load.sent, load.latenciesMs.size(),
                static_cast<double>(load.sent) / seconds, load.connections, Percentile(load.latenciesMs, 0.5), p99,
                Max(load.latenciesMs), StatusTargetP99Ms,
                !allAnswered ? "NOT ALL ANSWERED 200" : p99 > StatusTargetP99Ms ? "MISSED" : "met");
    std::fflush(stdout);
    return allAnswered && p99 <= StatusTargetP99Ms;
}

// ---- b) the window with event streams open

// Reads event streams, each on a thread of its own, until it goes.
class StreamReaders {
public:
    StreamReaders(const ServedWindow& served, int count) : events_(static_cast<std::size_t>(count))
    {
        for (int i = 0; i < count; ++i)
            threads_.emplace_back([this, &served, i] { Read(served, events_[static_cast<std::size_t>(i)]); });
    }
    ~StreamReaders()
    {
        stop_ = true;
        for (std::thread& thread : threads_) thread.join();
    }
    StreamReaders(const StreamReaders&) = delete;
    StreamReaders& operator=(const StreamReaders&) = delete;

    // The streams answered 200, or one of them did not.
    std::size_t Opened() const { return opened_; }
    std::size_t Refused() const { return refused_; }
    // The fewest events one stream received.
    std::size_t FewestEvents() const
    {
        std::size_t fewest = SIZE_MAX;
        for (const std::atomic<std::size_t>& events : events_) fewest = std::min(fewest, events.load());
        return fewest;
    }

private:
    void Read(const ServedWindow& served, std::atomic<std::size_t>& events)
    {
        try {
            PlainHttp stream(served.Port());
            if (stream.Open("/api/v1/events", served.Token()) != 200) {
                ++refused_;
                return;
            }
            ++opened_;
            std::string pending;
            std::string chunk;
            while (!stop_ && stream.ReadSome(chunk, 50ms)) {
                pending += chunk;
                // An event is a block up to a blank line with an "event:" line; comments are not.
                for (std::size_t end = pending.find("\n\n"); end != std::string::npos; end = pending.find("\n\n")) {
                    const std::string block = "\n" + pending.substr(0, end);
                    pending.erase(0, end + 2);
                    if (block.find("\nevent: ") != std::string::npos) ++events;
                }
            }
        } catch (const std::exception& error) {
            std::fprintf(stderr, "event stream: %s\n", error.what());
            ++refused_;
        }
    }

    std::vector<std::atomic<std::size_t>> events_;
    std::atomic<std::size_t> opened_ = 0;
    std::atomic<std::size_t> refused_ = 0;
    std::atomic<bool> stop_ = false;
    std::vector<std::thread> threads_;
};

// The Dilution started anew, so that every stretch begins alike and an open
// stream is told of the mode's changes.
void Restart(BenchMixer& mixer)
{
    mixer.Form().ButtonStop->click();
    mixer.Sync();
    Pass(1s);  // a tick in Standby
    mixer.Apply(10000);
    if (mixer.Form().Snapshot().MixingMethod != "A (constant) in B")
        throw std::runtime_error("planned " + mixer.Form().Snapshot().MixingMethod + ", not A (constant) in B");
}

WindowFigures MeasureStretch(BenchMixer& mixer, const std::string& what, Steady::duration length)
{
    Restart(mixer);
    WindowFigures figures = MeasureWindow(mixer, length);
    CheckMeasured(what, figures, false);
    return figures;
}

void PrintWindowRow(const std::string& what, const WindowFigures& f, const std::string& events)
{
    std::printf("%-24s %5zu  %6.1f %6.1f %6.1f   %5.1f %5.1f   %5.1f %5.1f %5.1f  %6zu %4zu  %s\n", what.c_str(),
                f.periodsMs.size(), Percentile(f.periodsMs, 0.5), Percentile(f.periodsMs, 0.99), Max(f.periodsMs),
                Percentile(f.heldMs, 0.99), Max(f.heldMs), Percentile(f.keyMs, 0.5), Percentile(f.keyMs, 0.99),
                Max(f.keyMs), f.frames, f.rows, events.c_str());
    std::fflush(stdout);
}

// Whether `with` is no worse than the worse of `before` and `after` beyond the noise.
bool WithinNoise(const char* name, double with, double before, double after, bool median)
{
    const double worse = std::max(before, after);
    const double allowed =
        median ? worse * (1.0 + MedianTolerance) : worse + std::max(worse * TailTolerance, TailFloorMs);
    const bool met = with <= allowed;
    std::printf("  %-22s %7.1f  allowed %7.1f  %s\n", name, with, allowed, met ? "met" : "WORSE");
    return met;
}

bool StreamsPart(BenchMixer& mixer, ServedWindow& served, Steady::duration length)
{
    std::printf("\nb) the window without and with %d event streams, %.0f s each (ms)\n", Streams,
                std::chrono::duration<double>(length).count());
    std::printf("%-24s %5s  %6s %6s %6s   %5s %5s   %5s %5s %5s  %6s %4s  %s\n", "stretch", "ticks", "period",
                "p99", "max", "held99", "max", "key50", "p99", "max", "frames", "rows", "events");

    const WindowFigures before = MeasureStretch(mixer, "without streams", length);
    PrintWindowRow("without streams", before, "");

    WindowFigures with;
    {
        StreamReaders readers(served, Streams);
        const Steady::time_point opening = Steady::now();
        while (readers.Opened() + readers.Refused() < Streams && Steady::now() - opening < GiveUpAfter) Pass(5ms);
        if (readers.Opened() != Streams || served.EventStreamCount() != Streams)
            throw std::runtime_error("b) " + std::to_string(readers.Opened()) + " of " + std::to_string(Streams) +
                                     " event streams opened");
        with = MeasureStretch(mixer, "with streams", length);
        if (served.EventStreamCount() != Streams) throw std::runtime_error("b) an event stream was let go");
        PrintWindowRow("with " + std::to_string(Streams) + " streams", with,
                       "fewest per stream " + std::to_string(readers.FewestEvents()));
        if (readers.FewestEvents() == 0) throw std::runtime_error("b) an event stream received no event");
    }

    const WindowFigures after = MeasureStretch(mixer, "without streams again", length);
    PrintWindowRow("without streams again", after, "");

    std::printf("rule: with streams, the median within %.0f %% and each p99 within %.0f %% or %.0f ms (the larger) of\n"
                "the worse stretch without\n",
                MedianTolerance * 100, TailTolerance * 100, TailFloorMs);
    const auto median = [](const WindowFigures& f) { return Percentile(f.periodsMs, 0.5); };
    const auto periodP99 = [](const WindowFigures& f) { return Percentile(f.periodsMs, 0.99); };
    const auto keyP99 = [](const WindowFigures& f) { return Percentile(f.keyMs, 0.99); };
    bool met = WithinNoise("tick period median", median(with), median(before), median(after), true);
    met = WithinNoise("tick period p99", periodP99(with), periodP99(before), periodP99(after), false) && met;
    met = WithinNoise("key latency p99", keyP99(with), keyP99(before), keyP99(after), false) && met;
    std::fflush(stdout);
    return met;
}

// ---- c) event streams opened and closed

long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    throw std::runtime_error("no VmRSS in /proc/self/status");
}

// `count` streams, one after another, each closed once its head is in; then
// the server has let them all go. The number answered 200.
std::size_t CycleStreams(ServedWindow& served, int count)
{
    std::atomic<std::size_t> answered = 0;
    OnClientThreads(1, [&](int) {
        for (int i = 0; i < count; ++i) {
            PlainHttp stream(served.Port());
            if (stream.Open("/api/v1/events", served.Token()) == 200) ++answered;
        }
    });
    const Steady::time_point closed = Steady::now();
    while (served.EventStreamCount() != 0 && Steady::now() - closed < GiveUpAfter) Pass(10ms);
    Pass(1s);  // what the server deletes later is gone
    return answered;
}

bool CyclesPart(ServedWindow& served)
{
    const std::size_t warmedUp = CycleStreams(served, WarmUpCycles);
    const long warm = ResidentKiB();
    const std::size_t answered = CycleStreams(served, Cycles);
    const long end = ResidentKiB();
    const std::size_t left = served.EventStreamCount();
    const double growth = static_cast<double>(end - warm) / static_cast<double>(warm);

    std::printf("\nc) %d event streams opened and closed after %d for warming up\n", Cycles, WarmUpCycles);
    std::printf("%8s %8s %6s %12s %12s %8s %8s\n", "streams", "200", "open", "warm KiB", "after KiB", "growth",
                "target");
    const bool met = warmedUp == WarmUpCycles && answered == Cycles && left == 0 && growth <= RssTolerance;
    std::printf("%8d %8zu %6zu %12ld %12ld %7.2f%% %7.0f%%  %s\n", Cycles, answered, left, warm, end, growth * 100,
                RssTolerance * 100,
                warmedUp != WarmUpCycles || answered != Cycles ? "NOT ALL ANSWERED 200"
                : left != 0                                    ? "STREAMS LEFT OPEN"
                : growth > RssTolerance                        ? "MISSED"
                                                               : "met");
    std::fflush(stdout);
    return met;
}

int Run(Steady::duration length)
{
    BenchMixer mixer(ListenAddress{"127.0.0.1", 0});
    mixer.Ready("O2", "N2");
    ServedWindow served(mixer);
    Restart(mixer);

    bool met = StatusPart(served, length);
    met = StreamsPart(mixer, served, length) && met;
    met = CyclesPart(served) && met;
    std::printf("\nbench_api: %s; errors shown %d\n", met ? "all targets met" : "TARGETS MISSED", mixer.Errors());
    return met ? 0 : 1;
}

}  // namespace
}  // namespace gasmixer::bench

int main(int argc, char** argv)
{
    return gasmixer::bench::BenchMain(argc, argv, "bench_api", "--seconds", 60.0, [](double seconds) {
        const auto length = std::chrono::duration<double>(seconds);
        return gasmixer::bench::Run(std::chrono::duration_cast<gasmixer::bench::Steady::duration>(length));
    });
}
