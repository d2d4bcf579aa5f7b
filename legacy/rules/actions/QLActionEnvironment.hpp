// QLActionEnvironment: what the rule-set actions reach of the engine when they fire — where a
// check-in is recorded and posted, the two check-out managers that await its check-out, the
// host's location delegate and the main queue it is called on, the current position and a clock,
// and what the message and URL actions show and open (the host's notices and URL opener).
// The engine fills one, hands it to the rule evaluator (`setActionEnvironment`) and to both
// check-out managers (`setActionEnvironment`, held weakly there); an action finds it through the
// evaluator that fires it, never through a process-wide slot.
//
//   auto environment = std::make_shared<QLActionEnvironment>(QLActionEnvironment{
//       .checkInRecorder = recorder, .beaconCheckInRecorder = beaconRecorder,
//       .fenceCheckOutManager = fenceManager, .beaconCheckOutManager = beaconManager,
//       .locationDelegate = [manager] { return manager->locationDelegate(); },
//       .mainQueue = mainQueue, .currentLocation = [sensor] { return sensor->location(); },
//       .clock = clock, .notices = notices, .urlOpener = opener});
//   evaluator.setActionEnvironment(environment);
//   fenceManager->setActionEnvironment(environment);
//
// Every member may be left empty: an action then skips what needs it (a missing recorder or
// manager: no post, no pending check-out; no delegate getter or main queue: the host is not
// told; no notices: no message is shown; no opener: no URL opens). The getters are called on the
// firing thread and again on the main queue, so they must be thread-safe and stay callable while
// calls wait on the main queue (a copy of `locationDelegate` travels with each call); the delegate
// is read at the moment of each call, so a host may replace it at any time. The struct itself is
// not changed after it is shared; the objects it points to are thread-safe.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "legacy/rules/actions/QLActionServices.hpp"
#include "legacy/rules/actions/QLPLocationDelegate.hpp"
#include "legacy/rules/checkout/QLBeaconCheckInRecorder.hpp"
#include "legacy/rules/checkout/QLBeaconCheckOutManager.hpp"
#include "legacy/rules/checkout/QLCheckInRecorder.hpp"
#include "legacy/rules/checkout/QLPendingEventSaver.hpp"
#include "legacy/rules/checkout/QLRuleFenceCheckOutManager.hpp"
#include "platform/Clock.hpp"
#include "platform/Executor.hpp"
#include "platform/Location.hpp"

namespace zanthe {

struct QLActionEnvironment {
  // Stores and posts fence check-ins (entry notification, pending event).
  std::shared_ptr<QLCheckInRecorder> checkInRecorder;
  // Stores and posts beacon check-ins.
  std::shared_ptr<QLBeaconCheckInRecorder> beaconCheckInRecorder;
  std::shared_ptr<QLRuleFenceCheckOutManager> fenceCheckOutManager;
  std::shared_ptr<QLBeaconCheckOutManager> beaconCheckOutManager;
  // The public location manager's delegate at the moment of the call; null when none is set.
  std::function<std::shared_ptr<QLPLocationDelegate>()> locationDelegate;
  // Where every delegate call runs (the queue the host pumps).
  std::shared_ptr<Executor> mainQueue;
  // The location sensor's current fix, when it has one; the position of a check-in.
  std::function<std::optional<Location>()> currentLocation = [] {
    return std::optional<Location>();
  };
  // Stamps check-ins without a fix, suppression expiry dates and check-outs without a location.
  std::shared_ptr<const Clock> clock;
  // Keeps the pending events whose save failed and saves them again; the engine need not set it.
  std::shared_ptr<QLPendingEventSaver> pendingEventSaver = std::make_shared<QLPendingEventSaver>();
  // What message actions show (alerts, local notifications) and what tells the application's
  // state; URL actions open through `urlOpener`.
  std::shared_ptr<UserNotices> notices;
  std::shared_ptr<UrlOpener> urlOpener;
  // Off: what would have become a local notification is logged instead.
  std::function<bool()> isLocalNotificationEnabled = [] { return true; };
  std::string displayName;  // the application's "CFBundleDisplayName"

  // The current time of `clock`, or of the system clock when none is set.
  Date now() const { return clock ? clock->now() : Clock::system().now(); }
  // What the message and URL actions fire with: the notices, the opener, the main queue, the
  // local-notification switch and the display name above.
  QLActionServices actionServices() const {
    return {.notices = notices,
            .urlOpener = urlOpener,
            .mainQueue = mainQueue,
            .isLocalNotificationEnabled = isLocalNotificationEnabled,
            .displayName = displayName};
  }
};

}  // namespace zanthe
