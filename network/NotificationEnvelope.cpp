#include "network/NotificationEnvelope.hpp"

namespace zanthe {

std::shared_ptr<const NotificationEnvelope> NotificationEnvelope::wrap(
    std::shared_ptr<const TriggerEventNotification> notification) {
  return std::shared_ptr<const NotificationEnvelope>(
      new NotificationEnvelope(std::move(notification)));
}

}  // namespace zanthe
