// TriggerNotificationPoster: how the notification manager hands a notification to the event API
// client, which keeps it stored while it sends and retries it. The network layer adapts its
// client to this; tests record the posts.
//
//   poster->post(notification, 24 * 3600.0, [](std::expected<void, Error> done) { ... });
#pragma once

#include <expected>
#include <functional>
#include <memory>

#include "platform/Error.hpp"

namespace zanthe {

class TriggerEventNotification;

class TriggerNotificationPoster {
 public:
  using Completion = std::function<void(std::expected<void, Error>)>;

  virtual ~TriggerNotificationPoster() = default;

  // Starts the delivery and returns. Retries for at most `tryForSeconds` (0: one attempt only).
  // `completion` runs once, when the delivery ends, on the client's own queue.
  virtual void post(std::shared_ptr<const TriggerEventNotification> notification,
                    double tryForSeconds, Completion completion) = 0;
};

}  // namespace zanthe
