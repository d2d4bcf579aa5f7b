#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang-16 (address and undefined-behaviour sanitizers,
# leak checking on) and runs each for a given time, a few at once, each in one process. Not part
# of CI.
#
#   scripts/fuzz.sh [seconds per target, default 60] [target ...]    # all targets by default
#
# Environment: FUZZ_BUILD (build folder, default build-fuzz), FUZZ_PARALLEL (targets at once,
# default 4), FUZZ_BUILD_JOBS (compile jobs, default 4), FUZZ_OUT (corpora, crashes and logs,
# default <build>/runs). Each target's corpus starts from the seeds that zanthe_fuzz_seeds writes
# from the tests' fixtures and grows across runs. Needs clang-16 and libclang-rt-16-dev.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
build=${FUZZ_BUILD:-build-fuzz}
parallel=${FUZZ_PARALLEL:-4}
out=${FUZZ_OUT:-$build/runs}
all=(notation notation_class_maps rules_file stored_event_rows global_configuration
     event_api_replies remote_sensor_lines playback_log property_list zone_page condition_texts)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")

if [ ! -f "$build/build.ninja" ]; then
  # clang 16 with libstdc++ 12 still reports C++20 concepts as unfinished, which hides <expected>.
  CC=clang-16 CXX=clang++-16 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE= \
    -DZANTHE_BUILD_TESTS=OFF -DZANTHE_BUILD_BENCH=OFF -DZANTHE_BUILD_EXAMPLES=OFF \
    -DZANTHE_BUILD_FUZZ=ON -DZANTHE_SANITIZE=address,undefined \
    "-DCMAKE_CXX_FLAGS=-O1 -gline-tables-only -D__cpp_concepts=202002L -Wno-macro-redefined -fsanitize=fuzzer-no-link"
fi
ninja -C "$build" -j "${FUZZ_BUILD_JOBS:-4}" zanthe_fuzz_seeds $(printf 'zanthe_fuzz_%s ' "${targets[@]}")
"$build/fuzz/zanthe_fuzz_seeds" "$out/seeds"

run() {
  local name=$1 status=0
  local dir="$out/$name"
  mkdir -p "$dir/corpus" "$dir/crashes"
  cp -n "$out/seeds/$name"/* "$dir/corpus/" 2>/dev/null || true
  "$build/fuzz/zanthe_fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$dir/crashes/" "$dir/corpus" >"$dir/log.txt" 2>&1 ||
    status=$?
  local runs
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/log.txt" | grep -o '[0-9]*$' ||
         echo "?")
  if [ "$status" -eq 0 ]; then
    echo "$name: clean, $runs executions in ${seconds} s"
  else
    echo "$name: FAILED (exit $status) after $runs executions; see $dir/log.txt and $dir/crashes/"
  fi
  return "$status"
}

failed=0
running=0
for name in "${targets[@]}"; do
  run "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit "$failed"
