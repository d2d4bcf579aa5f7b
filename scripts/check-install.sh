#!/usr/bin/env bash
# Installs a built tree into a temporary prefix, then builds and runs a small host program against
# it twice: once through the CMake package (find_package(QLZantheSDK), QLZantheSDK::QLZantheSDK)
# and once through `pkg-config --cflags --libs QLZantheSDK`. Exits non-zero on any failure.
#   scripts/check-install.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="$(realpath "${1:-build}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cmake --install "$build_dir" --prefix "$work/prefix" >/dev/null

cmake -S scripts/install-check -B "$work/cmake" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/cmake" >/dev/null
"$work/cmake/install_check"

pc_dir="$(dirname "$(find "$work/prefix" -name QLZantheSDK.pc | head -n 1)")"
flags="$(PKG_CONFIG_PATH="$pc_dir" pkg-config --cflags --libs QLZantheSDK)"
# shellcheck disable=SC2086  # the flags are a word list
c++ scripts/install-check/main.cpp $flags -o "$work/pkg-config-check"
"$work/pkg-config-check"
