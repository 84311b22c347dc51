// What the benchmarks' mains share: the headless Qt they run on, the sizes from the command line,
// and a status check that prints what failed.
#pragma once

#include "engine/EngineError.h"

#include <QByteArray>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace bench {

// The offscreen platform and no real dialogs; call before the application object is made.
inline void headless() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VARENO_HEADLESS", "1");
}

// The sizes named as arguments, or `defaults` when there are none.
inline std::vector<int> sizes(int argc, char** argv, std::vector<int> defaults) {
    std::vector<int> out;
    for (int i = 1; i < argc; ++i)
        out.push_back(std::atoi(argv[i]));
    return out.empty() ? defaults : out;
}

inline bool check(const engine::Status& s, const char* what) {
    if (!s)
        std::fprintf(stderr, "%s: %s (%s)\n", what, qPrintable(s.error().message),
                     qPrintable(s.error().detail));
    return s.ok();
}

} // namespace bench
