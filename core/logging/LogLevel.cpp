#include "core/logging/LogLevel.hpp"

#include <array>
#include <utility>

namespace zanthe {
namespace {

struct LevelNames {
  LogLevel level;
  std::string_view name;
  std::string_view shortName;
};

constexpr std::array<LevelNames, 6> kLevels{{
    {LogLevel::debug, "debug", "DBUG"},
    {LogLevel::info, "info", "INFO"},
    {LogLevel::notice, "notice", "NOTI"},
    {LogLevel::warn, "warn", "WARN"},
    {LogLevel::error, "error", "ERRO"},
    {LogLevel::critical, "critical", "CRIT"},
}};

}  // namespace

std::string_view toString(LogLevel level) {
  return kLevels.at(static_cast<std::size_t>(std::to_underlying(level))).name;
}

template <>
std::optional<LogLevel> fromString<LogLevel>(std::string_view text) {
  for (const auto& entry : kLevels) {
    if (entry.name == text) return entry.level;
  }
  return std::nullopt;
}

std::string_view shortString(LogLevel level) {
  return kLevels.at(static_cast<std::size_t>(std::to_underlying(level))).shortName;
}

}  // namespace zanthe
