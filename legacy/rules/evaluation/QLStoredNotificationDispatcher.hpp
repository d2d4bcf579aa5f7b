// QLStoredNotificationDispatcher: re-posts every trigger-event notification still stored (those
// whose delivery never finished) through the engine's notification manager.
//
//   QLStoredNotificationDispatcher dispatcher(manager);        // the shared store, a global queue
//   QLRuleEvaluator evaluator(..., dispatcher, clock);         // calls it after the stale removal
//
// The rows are fetched and rebuilt on the store's queue (a row may only be read there), then
// handed to `postQueue` and posted there one by one in fetch order, so a post never runs on the
// store's queue. A row that cannot be rebuilt is logged and skipped; it stays stored. A fetch
// error posts nothing. The manager's poster keeps a notification from being posted twice at once,
// so a dispatch that overlaps a delivery still in flight sends nothing for it.
//
// Keeps no mutable state; `sendDispatchNotifications` may be called from any thread.
// REQUIRES: `store` and `clock` outlive the dispatcher and its pending fetches.
#pragma once

#include <memory>

#include "events/TriggerNotificationManager.hpp"
#include "legacy/rules/evaluation/QLRuleEvaluatorServices.hpp"
#include "persistence/DataController.hpp"
#include "platform/Clock.hpp"
#include "platform/Executor.hpp"

namespace zanthe {

class QLStoredNotificationDispatcher final : public QLPStoredNotificationDispatcher {
 public:
  static constexpr const char* kLogFunction = "-[QLRuleEvaluator sendDispatchNotifications]";
  static constexpr const char* kFetchFailed = "Could not fetch the stored notifications: ";
  static constexpr const char* kRowSkipped = "Skipped a stored notification that cannot be read: ";

  // `postQueue` null: the global queue. REQUIRES: `manager` is not null.
  explicit QLStoredNotificationDispatcher(std::shared_ptr<TriggerNotificationManager> manager,
                                          std::shared_ptr<Executor> postQueue = nullptr,
                                          DataControllerCRUD& store = DataController::instance(),
                                          const Clock& clock = Clock::system());

  void sendDispatchNotifications() override;

 private:
  const std::shared_ptr<TriggerNotificationManager> manager_;
  const std::shared_ptr<Executor> postQueue_;
  DataControllerCRUD& store_;
  const Clock& clock_;
};

}  // namespace zanthe
