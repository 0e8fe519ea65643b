#pragma once

#include <malloc.h>

#include <fstream>
#include <string>

namespace gasmixer::bench {

// What the heap holds in live blocks, as against what the process keeps.
inline double HeapInUseMB() { return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0); }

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
