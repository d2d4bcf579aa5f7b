// QLJsonFiniteNumber: reads a number from a JSON object that comes from outside (a log file, a
// remote host), where a value of the wrong kind must count as absent rather than throw.
#pragma once

#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

namespace zanthe {

// The finite number under `key`; nullopt when absent, not a number or not finite.
inline std::optional<double> QLJsonFiniteNumber(const nlohmann::json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end() || !found->is_number()) return std::nullopt;
  const double value = found->get<double>();
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace zanthe
