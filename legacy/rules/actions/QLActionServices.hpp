// QLActionServices: what the message and URL actions reach of the platform when they fire: the
// host's notices (alerts and local notifications), the URL opener, the main queue they show
// things on, and the host's switch for local notifications.
//
//   QLActionServices services{.notices = notices, .urlOpener = opener, .mainQueue = main,
//                             .isLocalNotificationEnabled = [] { return true; },
//                             .displayName = "Yard Guide"};
//
// The action environment gives the rule-set actions theirs (`QLActionEnvironment::actionServices`).
// Any member may be empty: without notices nothing is shown and the application counts as in the
// foreground, without an opener no URL opens, without a main queue nothing happens at all.
//
// Plain value; the objects it points to are thread-safe.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Executor.hpp"
#include "platform/UrlOpener.hpp"
#include "platform/UserNotices.hpp"

namespace zanthe {

struct QLActionServices {
  std::shared_ptr<UserNotices> notices;
  std::shared_ptr<UrlOpener> urlOpener;
  std::shared_ptr<Executor> mainQueue;
  // Off: what would have become a local notification is logged instead.
  std::function<bool()> isLocalNotificationEnabled = [] { return true; };
  std::string displayName;  // the application's "CFBundleDisplayName"
};

// True while the application is active or inactive (or nothing says otherwise).
bool QLApplicationIsInForeground(const QLActionServices& services);

// Opens the URL on the main queue, later; a URL the opener refuses is logged and dropped.
void QLOpenURL(const QLActionServices& services, const Url& url);

// Presents the notification, or logs its body while the host has local notifications off.
void QLPresentLocalNotification(const QLActionServices& services,
                                const LocalNotification& notification);

}  // namespace zanthe
