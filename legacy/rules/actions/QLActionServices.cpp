/*
 * Shows local notifications, tells whether the application is in front and opens URLs for the
 * actions, coping with services that are left empty.
 */
#include "legacy/rules/actions/QLActionServices.hpp"

#include <fmt/format.h>

#include "legacy/rules/internal/QLRulesLog.hpp"

namespace zanthe {

namespace {
constexpr const char* kOpenFunction = "void QLOpenURL(NSURL *__strong)_block_invoke";
constexpr const char* kNotificationFunction = "QLPresentLocalNotification";

}  // namespace

void QLPresentLocalNotification(const QLActionServices& services,
                                const LocalNotification& notification) {
  // An empty switch counts as on; only a switch that answers false turns the notification into a
  // log line.
  if (services.isLocalNotificationEnabled && !services.isLocalNotificationEnabled()) {
    internal::QLRulesLogLine(
        1, kNotificationFunction, __LINE__,
        fmt::format("Local notifications are disabled; not shown: {}", notification.body));
    return;
  }
  if (services.notices) services.notices->presentLocalNotification(notification);
}

bool QLApplicationIsInForeground(const QLActionServices& services) {
  // Only the background state gives false.
  return !services.notices || services.notices->applicationState() != ApplicationState::background;
}

void QLOpenURL(const QLActionServices& services, const Url& url) {
  if (!services.mainQueue) return;
  // The opener and the URL are captured by value because the block runs after this function may
  // have returned.
  services.mainQueue->async([opener = services.urlOpener, url] {
    if (opener && opener->canOpenURL(url)) {
      internal::QLRulesLogLine(0, kOpenFunction, 63, "Opening URL");
      opener->openURL(url);
      return;
    }
    // Reached for a missing opener as well as for a refused URL.
    internal::QLRulesLogLine(2, kOpenFunction, 68,
                             fmt::format("Couldn't open URL : {}", url.toString()));
  });
}

}  // namespace zanthe
