// QLGetDouble: reads a sensor value from a dictionary that comes from outside (a remote host, a
// log file), where a missing or malformed entry counts as 0.
//
//   double x = QLGetDouble(values, "x");   // 0 when absent or not a finite number
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "legacy/engine/QLJsonFiniteNumber.hpp"

namespace zanthe {

// The number under `key` in `dictionary`; 0 when the entry is absent, is not a finite number, or
// `dictionary` is not an object.
inline double QLGetDouble(const nlohmann::json& dictionary, const std::string& key) {
  if (!dictionary.is_object()) return 0;
  return QLJsonFiniteNumber(dictionary, key.c_str()).value_or(0);
}

}  // namespace zanthe
