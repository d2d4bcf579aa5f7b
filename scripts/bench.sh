#!/usr/bin/env bash
# Builds an optimised tree (-O3 Release, as the library ships) and runs every benchmark program in it (figures in ns per operation).
#   scripts/bench.sh [extra Google Benchmark arguments, e.g. --benchmark_filter=Collection]
# ZANTHE_JOBS sets the number of parallel build jobs, as for scripts/setup.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build-bench -DCMAKE_BUILD_TYPE=Release -DZANTHE_BUILD_BENCH=ON \
  -DZANTHE_BUILD_TESTS=OFF -DZANTHE_BUILD_EXAMPLES=OFF
for program in build-bench/bench/zanthe_bench_*; do
  [ -x "$program" ] || continue
  echo "== ${program##*/}"
  "$program" "$@"
done
