// LogLevel: the six severities of a log line, from debug to critical.
//
//   if (event.level >= LogLevel::info) forward(event);
//   toString(LogLevel::warn);  // "warn"; fromString<LogLevel>("warn") is LogLevel::warn
//
// Levels order by their raw value, so the built-in comparisons of the enum are the severity order.
#pragma once

#include <optional>
#include <string_view>

namespace zanthe {

enum class LogLevel : int { debug = 0, info = 1, notice = 2, warn = 3, error = 4, critical = 5 };

// The level's name as it appears in telemetry payloads: "debug", "info", ... "critical".
std::string_view toString(LogLevel level);

// Parses a raw value of an enum with text raw values: fromString<LogLevel>("warn").
template <typename E>
std::optional<E> fromString(std::string_view text);
template <>
std::optional<LogLevel> fromString<LogLevel>(std::string_view text);

// Four-letter form ("DBUG", "INFO", "NOTI", "WARN", "ERRO", "CRIT") for console lines.
std::string_view shortString(LogLevel level);

}  // namespace zanthe
