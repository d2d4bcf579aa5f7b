#include "network/VeltrixNotificationPoster.hpp"

#include "network/NotificationEnvelope.hpp"
#include "network/UnitResponse.hpp"

namespace zanthe {

void VeltrixNotificationPoster::post(std::shared_ptr<const TriggerEventNotification> notification,
                                     double tryForSeconds, Completion completion) {
  const auto strategy =
      tryForSeconds > 0 ? RetryStrategy::tryFor(tryForSeconds) : RetryStrategy::noRetry();
  client_.post<UnitResponse>(
      NotificationEnvelope::wrap(std::move(notification)), strategy,
      [completion = std::move(completion)](VeltrixAPI::Outcome<UnitResponse> outcome) {
        if (outcome) return completion({});
        completion(
            std::unexpected(Error{VeltrixAPI::kLoggerScope, 0, outcome.error().description()}));
      });
}

}  // namespace zanthe
