// One line to the older layer's log from a rule-machinery class; nothing when no log is installed.
//
//   QLRulesLogLine(0, "QLTaskSchedule", __LINE__, text);
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/logging/QLLogMsg.hpp"

namespace zanthe::internal {

inline void QLRulesLogLine(std::int32_t severity, std::string_view function, std::int64_t line,
                           const std::string& message) {
  if (const auto log = QLLogMsg::sharedLogMsg()) log->output(severity, function, line, message);
}

}  // namespace zanthe::internal
