// Timing pieces shared by the benchmarks that set our code beside a raw baseline in one run: a
// run timed, interleaved rounds of several runs with their medians, and the member counts from
// the command line.
#pragma once

#include "bench_run.h"

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace bench {

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Milliseconds that `f` takes; a run that fails clears `ok`.
inline double timedMs(const std::function<bool()>& f, bool& ok) {
    QElapsedTimer t;
    t.start();
    ok = f() && ok;
    return double(t.nsecsElapsed()) / 1e6;
}

// `rounds` rounds of every run once; the run that goes first moves on by one each round, so
// that none of them always finds the caches as the one before left them. The median of each
// run, in the order given; a run that fails clears `ok`.
inline std::vector<double> interleavedMedians(int rounds, const std::vector<std::function<bool()>>& runs,
                                              bool& ok) {
    std::vector<std::vector<double>> times(runs.size());
    for (int r = 0; r < rounds; ++r)
        for (size_t k = 0; k < runs.size(); ++k) {
            const size_t i = (k + size_t(r)) % runs.size();
            times[i].push_back(timedMs(runs[i], ok));
        }
    std::vector<double> medians;
    for (const std::vector<double>& t : times)
        medians.push_back(median(t));
    return medians;
}

// Runs `runSize` for each member count given on the command line (10 000 and 100 000 without
// any); the first that does not return 0 ends the run with its code.
inline int runSizes(int argc, char** argv, const std::function<int(int)>& runSize) {
    for (int n : sizes(argc, argv, {10000, 100000}))
        if (int rc = runSize(n); rc != 0)
            return rc;
    return 0;
}

} // namespace bench
