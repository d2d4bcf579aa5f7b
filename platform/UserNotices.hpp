// UserNotices: what the host application shows the user on the framework's behalf: an alert while
// the application is on screen, a local notification otherwise. The host supplies it; the Linux
// form (LinuxUserNotices) writes each notice to a line sink instead of a screen.
//
//   AlertOutcome shown = notices->presentAlert("Welcome", "Doors open at nine");
//   notices->presentLocalNotification({.body = "Welcome - Doors open at nine"});
//
// Implementations may be called from any thread and hop to their own UI thread themselves.
#pragma once

#include <optional>
#include <string>

#include "platform/Url.hpp"

namespace zanthe {

// The application's state as the platform reports it.
enum class ApplicationState : int { active = 0, inactive = 1, background = 2 };

enum class AlertOutcome {
  shown,
  noWindow,       // the application has no window to show it on
  sceneManifest,  // no window, and the application runs scenes the framework cannot show on
};

struct LocalNotification {
  std::string body;
  // Names the request; one with the identifier of an earlier one replaces it. Empty: unnamed.
  std::string identifier;
  // Seconds from now until it is shown; 0 shows it at once.
  double delaySeconds = 0;
  // A URL still to be opened when the user answers the notification.
  std::optional<Url> url;
};

class UserNotices {
 public:
  virtual ~UserNotices() = default;
  virtual ApplicationState applicationState() const = 0;
  // One "OK" button; the alert is shown on the top-most screen of the application.
  virtual AlertOutcome presentAlert(const std::string& title, const std::string& message) = 0;
  virtual void presentLocalNotification(const LocalNotification& notification) = 0;
};

}  // namespace zanthe
