// NotificationErrors: why a pending event could not be made or rebuilt from its row. The code of
// the error is the case's position.
//
//   auto pending = PendingEvent::make(chain, events, spatialObject, zone);
//   if (!pending && notificationErrorOf(pending.error()) == NotificationErrors::noLocations) ...
#pragma once

#include <optional>
#include <string_view>

#include "platform/Error.hpp"

namespace zanthe {

enum class NotificationErrors { noTriggerEvents = 0, noTriggerChainId = 1, noLocations = 2 };

inline constexpr const char* kNotificationErrorsDomain = "QLZantheSDK.NotificationErrors";

std::string_view toString(NotificationErrors error);
Error toError(NotificationErrors error);
// The case of an error made by toError, else nothing.
std::optional<NotificationErrors> notificationErrorOf(const Error& error);

}  // namespace zanthe
