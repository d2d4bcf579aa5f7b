#!/usr/bin/env bash
# Checks the layer order, then builds and runs every test: the plain optimised build (and a host
# built against its install), then AddressSanitizer + UndefinedBehaviorSanitizer, then the tests
# labelled "concurrency" under ThreadSanitizer. Exits non-zero on any failure.
# ZANTHE_JOBS sets the number of parallel build jobs and tests (default: CMAKE_BUILD_PARALLEL_LEVEL,
# else every core).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${ZANTHE_JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}"
export ZANTHE_JOBS="$jobs"

run_ctest() {
  ctest --test-dir "$1" --output-on-failure --no-tests=error -j "$jobs" --timeout 300 "${@:2}"
}

# The plain tree is the -O3 Release build the main job uses, where GCC's flow-dependent warnings
# differ from the -O0/-O2 sanitizer trees.
echo "== layers (what each file includes against the layer order)"
scripts/check-layers.py

echo "== plain build"
scripts/setup.sh build
run_ctest build

echo "== installed package (CMake and pkg-config consumers)"
scripts/check-install.sh build

# The example host and its tests are built here too (ON said explicitly, so that a tree whose
# cache still holds OFF builds them again): it runs the whole pipeline on real data.
echo "== address and undefined-behaviour sanitizers"
# float-cast-overflow is not part of GCC's "undefined" group; a double cast beyond its integer
# type's range is undefined all the same.
scripts/setup.sh build-asan -DCMAKE_BUILD_TYPE=Debug \
  -DZANTHE_SANITIZE=address,undefined,float-cast-overflow -DZANTHE_BUILD_BENCH=OFF \
  -DZANTHE_BUILD_EXAMPLES=ON
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_ctest build-asan

echo "== thread sanitizer (concurrency tests)"
scripts/setup.sh build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANTHE_SANITIZE=thread \
  -DZANTHE_ONLY_CONCURRENCY_TESTS=ON
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 run_ctest build-tsan -L concurrency
