#pragma once

#include <array>
#include <cstdint>

namespace gasmixer {

// The ticks' durations as a Prometheus histogram: cumulative counts per
// upper bound, their sum and count.
class TickHistogram {
public:
    static constexpr std::array<double, 10> Bounds{0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1.0, 2.5, 5.0};

    void Observe(double seconds)
    {
        for (std::size_t i = 0; i < Bounds.size(); ++i)
            if (seconds <= Bounds[i]) ++counts_[i];
        sum_ += seconds;
        ++count_;
    }
    // Ticks of at most Bounds[i] seconds.
    std::uint64_t CountAtMost(std::size_t i) const { return counts_[i]; }
    std::uint64_t Count() const { return count_; }
    double Sum() const { return sum_; }

private:
    std::array<std::uint64_t, Bounds.size()> counts_{};
    std::uint64_t count_ = 0;
    double sum_ = 0.0;
};

}  // namespace gasmixer
