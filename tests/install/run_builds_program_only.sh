#!/bin/sh
# What ./run builds: the program and the libraries it links, never a test or a benchmark.
#   run_builds_program_only.sh <build folder>
set -eu
build=$1
if ! grep -qx 'scripts/configure.sh vareno' "$(dirname "$0")/../../run"; then
  echo "./run does not build the program alone"
  exit 1
fi
commands=$(ninja -C "$build" -t commands vareno)
if [ -z "$commands" ]; then
  echo "no build commands for vareno"
  exit 1
fi
if printf '%s\n' "$commands" | grep -E '/(tests|bench)/|gtest|benchmark' >/dev/null; then
  echo "building vareno builds tests or benchmarks:"
  printf '%s\n' "$commands" | grep -E '/(tests|bench)/|gtest|benchmark' | head -5
  exit 1
fi
