#!/usr/bin/env bash
# Configures (once) and builds in build/: the targets named on the command line (./run names only
# the program), else every target, tests and benchmarks included. A second call rebuilds only what
# changed.
#   scripts/configure.sh [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build/CMakeCache.txt ] || [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
if [ "$#" -gt 0 ]; then
  cmake --build build -j "$(nproc)" --target "$@"
else
  cmake --build build -j "$(nproc)"
fi
