// ObjcVeltrixAPITriggers: the event API client as the older layer sees it: built from the
// endpoint, posting a notification with a success and a failure callback. It fixes the reply
// type (UnitResponse), the client's defaults (seed 30 s, timeout 60 s) and the retry horizon:
// tryFor 24 h, so a notification with retry count 0 gets at most 14 attempts over about 68 h.
//
//   ObjcVeltrixAPITriggers bridge(endpoint, {.dataController = store});
//   bridge.postWithNotification(notification, onSuccess, onFailure);
//
// There is no constructor without an endpoint. Safe from any thread (see VeltrixAPI).
#pragma once

#include <memory>

#include "network/QLPTriggerNotificationPoster.hpp"
#include "network/VeltrixAPI.hpp"

namespace zanthe {

class ObjcVeltrixAPITriggers final : public QLPTriggerNotificationPoster {
 public:
  static constexpr double kMaxDelaySeconds = 24 * 3600.0;

  // `environment` gives the store (required) and may replace the session, monitors, timers and
  // main queue; its seed and timeout are the bridge's own.
  ObjcVeltrixAPITriggers(Url endpoint, VeltrixAPIEnvironment environment);

  // The client, shared with the trigger notification manager (copies share its state).
  const VeltrixAPI& client() const { return client_; }
  double maxDelay() const { return kMaxDelaySeconds; }

  void postWithNotification(std::shared_ptr<const Envelope> notification,
                            std::function<void()> success,
                            std::function<void(const ApiError&)> failure) override;

 private:
  VeltrixAPI client_;
};

}  // namespace zanthe
