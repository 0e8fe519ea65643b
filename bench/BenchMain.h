#pragma once

#include "app/GuardedApplication.h"
#include "bench/BenchMixer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>

namespace gasmixer::bench {

// The main of a bench with one number option: the window's application off
// screen, `option N` (above 0) or `fallback` without it, the usage for
// anything else, and a failure said in a line with status 1.
inline int BenchMain(int argc, char** argv, const char* bench, const char* option, double fallback,
                     const std::function<int(double)>& run)
{
    UseOffscreenPlatform();
    GuardedApplication application(argc, argv);
    double value = fallback;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], option) == 0 && i + 1 < argc && std::atof(argv[i + 1]) > 0) {
            value = std::atof(argv[++i]);
        } else {
            std::printf("usage: %s [%s N]\n", argv[0], option);
            return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
        }
    }
    try {
        return run(value);
    } catch (const std::exception& error) {
        std::printf("%s: %s\n", bench, error.what());
        return 1;
    }
}

}  // namespace gasmixer::bench
