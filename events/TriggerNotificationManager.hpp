// TriggerNotificationManager: turns a check-out into the exit notification of its trigger chain
// and posts notifications with a retry window of 24 hours.
//
//   TriggerNotificationManager manager(poster);
//   manager.checkout(pending, exitEvent, metadata);   // outcome goes to the log only
//
// At check-out the exit notification is stored and the pending event deleted in one store
// transaction, and the post starts only after that commit; if the transaction fails nothing
// changes and the next restore tries the check-out again. A replayed notification retries for
// what remains of the window counted from its row's creation date.
//
// Keeps no state besides its collaborators; callable from any thread.
#pragma once

#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/logging/ScopedLogger.hpp"
#include "events/PendingEvent.hpp"
#include "events/TriggerEventNotification.hpp"
#include "events/TriggerNotificationPoster.hpp"
#include "persistence/DataController.hpp"
#include "platform/Clock.hpp"

namespace zanthe {

class TriggerNotificationManager {
 public:
  static constexpr const char* kLoggerScope = "VeltrixAPI";
  static constexpr double kTryForSeconds = 24 * 3600.0;
  static constexpr const char* kPostedPrefix = "Successfully posted ";
  static constexpr const char* kNotPostedPrefix = "Could not post ";
  static constexpr const char* kRemovedPrefix = "Successfully removed ";
  static constexpr const char* kNotRemovedPrefix = "Could not remove ";

  // `store` must outlive the manager and its pending callbacks.
  explicit TriggerNotificationManager(std::shared_ptr<TriggerNotificationPoster> client,
                                      DataController& store = DataController::instance(),
                                      const Clock& clock = Clock::system());

  // Builds the exit notification from copies of the pending event's zone and events and of
  // `exitEvent`, stores it while deleting the pending event, then posts it.
  void checkout(const std::shared_ptr<PendingEvent>& pendingEvent,
                const std::shared_ptr<TriggerEvent>& exitEvent,
                std::map<std::string, std::string> metadata);
  // Posts `notification` for what remains of its retry window; `done`, when given, hears the
  // final outcome (after the manager's own log line), on the poster's thread.
  using PostCompletion = std::function<void(const std::expected<void, Error>&)>;
  void post(std::shared_ptr<const TriggerEventNotification> notification, PostCompletion done = {});

 private:
  std::shared_ptr<TriggerNotificationPoster> client_;
  DataController& store_;
  const Clock& clock_;
  std::shared_ptr<ScopedLogger> logger_ = std::make_shared<ScopedLogger>(kLoggerScope);
};

}  // namespace zanthe
