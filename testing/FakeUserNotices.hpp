// FakeUserNotices: UserNotices that keep every alert and local notification, with the
// application state and the alert's outcome set by the test.
//
//   auto notices = std::make_shared<FakeUserNotices>();
//   notices->state = ApplicationState::background;
//   EXPECT_EQ(notices->notifications.at(0).body, "Hi - there");
//
// Set the fields before firing and read them once the main queue has run; not thread-safe.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/UserNotices.hpp"

namespace zanthe {

class FakeUserNotices final : public UserNotices {
 public:
  ApplicationState applicationState() const override { return state; }
  AlertOutcome presentAlert(const std::string& title, const std::string& message) override {
    alerts.emplace_back(title, message);
    return outcome;
  }
  void presentLocalNotification(const LocalNotification& notification) override {
    notifications.push_back(notification);
  }

  ApplicationState state = ApplicationState::active;
  AlertOutcome outcome = AlertOutcome::shown;
  std::vector<std::pair<std::string, std::string>> alerts;
  std::vector<LocalNotification> notifications;
};

}  // namespace zanthe
