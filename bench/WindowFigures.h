#pragma once

#include "bench/BenchMixer.h"
#include "bench/BenchTiming.h"

#include <cstddef>
#include <string>
#include <vector>

namespace gasmixer::bench {

// What a stretch of the window's life measured, on the window thread.
struct WindowFigures {
    std::vector<double> periodsMs;  // between ticks
    std::vector<double> heldMs;     // the window's longest hold within each tick's span
    std::vector<double> keyMs;      // key posted -> field changed
    std::size_t frames = 0;         // requests the instruments received
    std::size_t rows = 0;           // rows stored
};

// Runs the window's event loop for `length` while measuring:
//   - the tick period, from the ticks the window is told of;
//   - how long the window thread is held at a time, from a 1 ms probe timer
//     on it: its lateness, the longest in each tick's span;
//   - the latency of a key typed into a text field, posted from another
//     thread, until the field has taken it.
// Hooks the window already has are still told.
WindowFigures MeasureWindow(BenchMixer& mixer, Steady::duration length);

// Throws when the stretch measured nothing: hardly a tick, no frame, no key,
// or no row where `stores`.
void CheckMeasured(const std::string& what, const WindowFigures& figures, bool stores);

}  // namespace gasmixer::bench
