#include "events/NotificationErrors.hpp"

#include <string>

namespace zanthe {

std::string_view toString(NotificationErrors error) {
  switch (error) {
    case NotificationErrors::noTriggerEvents:
      return "noTriggerEvents";
    case NotificationErrors::noTriggerChainId:
      return "noTriggerChainId";
    case NotificationErrors::noLocations:
      return "noLocations";
  }
  return "unknown";
}

Error toError(NotificationErrors error) {
  return Error{kNotificationErrorsDomain, static_cast<int>(error),
               "The operation couldn't be completed. (" + std::string(kNotificationErrorsDomain) +
                   " error " + std::to_string(static_cast<int>(error)) + ".)"};
}

std::optional<NotificationErrors> notificationErrorOf(const Error& error) {
  if (error.domain != kNotificationErrorsDomain || error.code < 0 || error.code > 2) {
    return std::nullopt;
  }
  return static_cast<NotificationErrors>(error.code);
}

}  // namespace zanthe
