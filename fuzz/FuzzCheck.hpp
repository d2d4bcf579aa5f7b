// What the fuzz targets share: a property that does not hold ends the run as a crash, with the
// input that broke it, so libFuzzer keeps that input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace zanthe::fuzz {

inline void check(bool holds, std::string_view what) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

}  // namespace zanthe::fuzz
