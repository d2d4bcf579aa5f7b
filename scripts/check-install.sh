#!/usr/bin/env bash
# Installs a built tree into a temporary prefix, then builds the host programs of
# scripts/install-check against it twice: once through the CMake package
# (find_package(QLZantheSDK), QLZantheSDK::QLZantheSDK) and once through
# `pkg-config --cflags --libs QLZantheSDK`. Each build runs the layers check and the host, which
# authenticates against the build tree's examples/zanthe_sdk_backend (started here on 127.0.0.1,
# stopped on exit) and must hear a check-in. Exits non-zero on any failure.
#   scripts/check-install.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="$(realpath "${1:-build}")"
backend_bin="$build_dir/examples/zanthe_sdk_backend"
if [[ ! -x "$backend_bin" ]]; then
  echo "check-install: $backend_bin is missing (configure with -DZANTHE_BUILD_EXAMPLES=ON)" >&2
  exit 1
fi
work="$(mktemp -d)"
backend_pid=""
stop_backend() {
  if [[ -n "$backend_pid" ]]; then
    kill "$backend_pid" 2>/dev/null || true
    wait "$backend_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop_backend EXIT

cmake --install "$build_dir" --prefix "$work/prefix" >/dev/null

cmake -S scripts/install-check -B "$work/cmake" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/cmake" >/dev/null

pc_dir="$(dirname "$(find "$work/prefix" -name QLZantheSDK.pc | head -n 1)")"
flags="$(PKG_CONFIG_PATH="$pc_dir" pkg-config --cflags --libs QLZantheSDK)"
# shellcheck disable=SC2086  # the flags are a word list
c++ scripts/install-check/layers.cpp $flags -o "$work/pkg-config-layers"
# shellcheck disable=SC2086
c++ scripts/install-check/main.cpp $flags -o "$work/pkg-config-host"

# The backend prints one line: its global configuration URL, the API key it accepts and a point
# inside one of its fences; it runs until it is stopped.
coproc backend { exec "$backend_bin"; }
backend_pid="$backend_PID"
if ! read -r -t 30 url key lat lon <&"${backend[0]}"; then
  echo "check-install: the SDK backend did not start" >&2
  exit 1
fi

run_host() {
  # Each run keeps the SDK's store, rules and secrets in a folder of its own, and its file log
  # (written to the temporary folder) in another, both removed on exit.
  mkdir -p "$work/tmp-$1"
  XDG_DATA_HOME="$work/data-$1" TMPDIR="$work/tmp-$1" "$2" --backend "$url" --api-key "$key" \
    --at "$lat,$lon"
}
"$work/cmake/install_check_layers"
run_host cmake "$work/cmake/install_check"
"$work/pkg-config-layers"
run_host pkg-config "$work/pkg-config-host"
