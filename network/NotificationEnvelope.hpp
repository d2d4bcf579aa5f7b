// NotificationEnvelope: a trigger-event notification as the event API client delivers it.
// `description()` is the notification's summary (chain id, type, number of events): the client's
// log lines never carry the body.
//
//   client.post<UnitResponse>(NotificationEnvelope::wrap(notification), strategy, completion);
//
// Immutable, like the notification it wraps once handed on.
#pragma once

#include <memory>

#include "events/TriggerEventNotification.hpp"
#include "network/Envelope.hpp"

namespace zanthe {

class NotificationEnvelope final : public Envelope {
 public:
  static std::shared_ptr<const NotificationEnvelope> wrap(
      std::shared_ptr<const TriggerEventNotification> notification);

  const std::shared_ptr<const TriggerEventNotification>& notification() const {
    return notification_;
  }

  std::string triggerChainId() const override { return notification_->triggerChainId().toString(); }
  std::string notificationType() const override {
    return std::string(toString(notification_->notificationType()));
  }
  std::int16_t retryCount() const override { return notification_->retryCount(); }
  std::shared_ptr<const Envelope> newAttempt(std::int16_t attempt) const override {
    return wrap(notification_->newAttempt(attempt));
  }
  std::expected<std::string, Error> jsonBody() const override { return notification_->jsonBody(); }
  std::string description() const override { return notification_->summary(); }

 private:
  explicit NotificationEnvelope(std::shared_ptr<const TriggerEventNotification> notification)
      : notification_(std::move(notification)) {}

  std::shared_ptr<const TriggerEventNotification> notification_;
};

}  // namespace zanthe
