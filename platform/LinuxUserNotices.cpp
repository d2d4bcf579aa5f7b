#include "platform/LinuxUserNotices.hpp"

namespace zanthe {

AlertOutcome LinuxUserNotices::presentAlert(const std::string& title, const std::string& message) {
  if (sink_) sink_("Alert: " + title + ": " + message);
  return AlertOutcome::shown;
}

void LinuxUserNotices::presentLocalNotification(const LocalNotification& notification) {
  // The URL may carry a host's query; only its scheme goes to the line.
  if (sink_)
    sink_("Local notification: " + notification.body +
          (notification.url ? " [" + notification.url->scheme() + " link]" : ""));
}

}  // namespace zanthe
