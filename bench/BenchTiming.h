/*
 * Timing helpers for the benches: nearest-rank percentile and maximum in milliseconds, and Pass,
 * which keeps the event loop running for a set time.
 */
#pragma once

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <vector>

namespace gasmixer::bench {

using Steady = std::chrono::steady_clock;

inline double Ms(Steady::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Nearest rank; 0 for no values, which the caller has checked for.
inline double Percentile(std::vector<double> values, double share)
{
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    // The rank is share times count, rounded up, then clamped to 1..count; for example share 0.95
    // of 20 values gives 19.999999, cast to 19, the 19th smallest.
    const auto rank = static_cast<std::size_t>(share * static_cast<double>(values.size()) + 0.999999);
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

inline double Max(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

// The event loop runs for `wait`.
inline void Pass(Steady::duration wait)
{
    QEventLoop loop;
    // The timer belongs to the loop, so it quits that local loop only.
    QTimer::singleShot(std::chrono::duration_cast<std::chrono::milliseconds>(wait), &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace gasmixer::bench
