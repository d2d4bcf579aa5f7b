// TriggerEngine: the mode in which check-ins are decided: the framework's own engine (`ql`) or the
// platform's native region monitoring (`native`). The raw values are what the older layer stores
// and passes as integers; the text forms are what trigger events carry.
//
//   TriggerEngine engine = triggerEngineFromDescription("native");  // TriggerEngine::native
//   toString(engine);                                               // "native"
//
// These are not the configuration's engine names ("QL", "Native", "Hybrid"), which are plain
// texts of `Configuration::triggerEngine`.
#pragma once

#include <optional>
#include <ostream>
#include <string_view>

namespace zanthe {

enum class TriggerEngine : int { ql = 0, native = 1 };

constexpr int rawValue(TriggerEngine engine) {
  return static_cast<int>(engine);
}

// Nothing for any integer but 0 and 1.
constexpr std::optional<TriggerEngine> triggerEngineFromRawValue(long long raw) {
  if (raw == 0) return TriggerEngine::ql;
  if (raw == 1) return TriggerEngine::native;
  return std::nullopt;
}

constexpr std::string_view toString(TriggerEngine engine) {
  return engine == TriggerEngine::native ? "native" : "ql";
}

// Reads back the text form and never fails: exactly "native" gives `native`, every other text
// (also "Native" and the empty text) gives `ql`.
constexpr TriggerEngine triggerEngineFromDescription(std::string_view text) {
  return text == "native" ? TriggerEngine::native : TriggerEngine::ql;
}

inline std::ostream& operator<<(std::ostream& out, TriggerEngine engine) {
  return out << toString(engine);
}

}  // namespace zanthe
