// QLPTriggerNotificationPoster: what the older layer calls to post a trigger-event notification
// to the event API; ObjcVeltrixAPITriggers implements it, and the engine wires one in.
//
//   poster->postWithNotification(notification, [] { ... }, [](const ApiError& e) { ... });
#pragma once

#include <functional>
#include <memory>

#include "network/ApiError.hpp"
#include "network/Envelope.hpp"

namespace zanthe {

class QLPTriggerNotificationPoster {
 public:
  virtual ~QLPTriggerNotificationPoster() = default;

  // Returns at once. Exactly one of the callbacks runs, once, on the main queue, when the
  // delivery ends (never while an attempt waits for a connection).
  virtual void postWithNotification(std::shared_ptr<const Envelope> notification,
                                    std::function<void()> success,
                                    std::function<void(const ApiError&)> failure) = 0;
};

}  // namespace zanthe
