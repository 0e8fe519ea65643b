/*
 * Stamps each piece of the mixer's news in monotonic seconds and queues it under a mutex until the
 * bench takes the lot.
 */
#include "bench/FaultDayView.h"

#include "common/DateTime.h"

#include <utility>

namespace gasmixer::bench {

std::vector<FaultDayView::News> FaultDayView::Take()
{
    const std::lock_guard lock(mutex_);
    // Swaps in an empty queue, so each piece is taken once.
    return std::exchange(news_, {});
}

void FaultDayView::Tell(News::Kind kind, std::string line)
{
    const double at = clock_.Elapsed() * SecondsPerDay;
    const std::lock_guard lock(mutex_);
    news_.push_back({kind, std::move(line), at});
}

}  // namespace gasmixer::bench
