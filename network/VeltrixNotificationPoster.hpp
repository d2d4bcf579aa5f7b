// VeltrixNotificationPoster: the notification manager's poster over the event API client. It
// posts for the given window with tryFor, or once for a window of 0; VeltrixAPI keeps the
// notification stored meanwhile and never posts one (chain, type) twice at once.
//
//   TriggerNotificationManager manager(std::make_shared<VeltrixNotificationPoster>(client));
#pragma once

#include "events/TriggerNotificationPoster.hpp"
#include "network/VeltrixAPI.hpp"

namespace zanthe {

class VeltrixNotificationPoster final : public TriggerNotificationPoster {
 public:
  explicit VeltrixNotificationPoster(VeltrixAPI client) : client_(std::move(client)) {}

  void post(std::shared_ptr<const TriggerEventNotification> notification, double tryForSeconds,
            Completion completion) override;

 private:
  VeltrixAPI client_;
};

}  // namespace zanthe
