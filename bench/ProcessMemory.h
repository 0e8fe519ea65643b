#pragma once

#include <malloc.h>

#include <fstream>
#include <string>

namespace gasmixer::bench {

// A sanitizer brings its own allocator, which holds freed blocks back and
// which malloc's figures do not see: memory is judged without one.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool SanitizerAllocator = true;
#else
inline constexpr bool SanitizerAllocator = false;
#endif

// What the heap holds in live blocks, as against what the process keeps:
// those malloc maps on their own (the large ones) included.
inline double HeapInUseMB()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// 0 when the kernel does not say.
inline double ResidentMB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0.0;
}

}  // namespace gasmixer::bench
