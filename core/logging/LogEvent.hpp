// LogEvent: one log line as the listeners see it, and its telemetry form.
//
//   LogEvent e{Clock::system().now(), LogLevel::warn, "Storage", "write failed", {}, {}, err, {}};
//   e.formattedMessage();  // "write failed, error: disk full"
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/event_bus/Event.hpp"
#include "core/logging/LogLevel.hpp"
#include "platform/Date.hpp"
#include "platform/Error.hpp"

namespace zanthe {

struct LogEvent {
  // Telemetry event type and payload keys of a log line.
  static constexpr const char* kEventType = "log";
  static constexpr const char* kLevelKey = "level";
  static constexpr const char* kMessageKey = "message";
  static constexpr const char* kScopeKey = "scope";
  static constexpr const char* kMethodKey = "method";
  static constexpr const char* kLineKey = "line";
  static constexpr const char* kStacktraceKey = "stacktrace";
  static constexpr const char* kErrorKey = "error";

  Date timestamp;
  LogLevel level = LogLevel::debug;
  std::string scope;
  std::string message;
  std::optional<std::string> method;
  std::optional<std::int64_t> line;
  std::optional<Error> error;
  std::optional<std::vector<std::string>> stacktrace;

  bool operator==(const LogEvent&) const = default;

  // The message, then ", error: " and the error's description when there is an error.
  std::string formattedMessage() const;

  // A normal-priority event of type "log" at this line's time, whose payload holds the seven keys
  // above; absent fields become entries without a value.
  Event toEvent() const;
};

}  // namespace zanthe
