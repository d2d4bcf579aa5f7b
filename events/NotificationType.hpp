// NotificationType: whether a notification reports a check-in (entry) or a check-out (exit).
//
//   notificationTypeFromDescription("entry");  // entry; any other text gives exit
#pragma once

#include <optional>
#include <string_view>

namespace zanthe {

enum class NotificationType : int { entry = 0, exit = 1 };

constexpr std::string_view toString(NotificationType type) {
  return type == NotificationType::entry ? "entry" : "exit";
}

constexpr NotificationType notificationTypeFromDescription(std::string_view text) {
  return text == "entry" ? NotificationType::entry : NotificationType::exit;
}

constexpr std::optional<NotificationType> notificationTypeFromRawValue(long long raw) {
  if (raw == 0) return NotificationType::entry;
  if (raw == 1) return NotificationType::exit;
  return std::nullopt;
}

}  // namespace zanthe
