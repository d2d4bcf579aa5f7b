/*
 * Moves stored notifications back to the manager in two hops. The store's completion turns the
 * fetched rows into plain notification values, then a single task on the post queue passes them to
 * the manager. Both stages work only from what the completion captured, so no state is shared
 * between calls.
 */
#include "legacy/rules/evaluation/QLStoredNotificationDispatcher.hpp"

#include <utility>
#include <vector>

#include "legacy/rules/internal/QLRulesLog.hpp"
#include "platform/GlobalQueue.hpp"

namespace zanthe {

QLStoredNotificationDispatcher::QLStoredNotificationDispatcher(
    std::shared_ptr<TriggerNotificationManager> manager, std::shared_ptr<Executor> postQueue,
    DataControllerCRUD& store, const Clock& clock)
    : manager_(std::move(manager)),
      postQueue_(postQueue ? std::move(postQueue) : globalQueue()),
      store_(store),
      clock_(clock) {}

void QLStoredNotificationDispatcher::sendDispatchNotifications() {
  // The completion holds what it needs by value: it runs on the store's queue, possibly after
  // the dispatcher is gone.
  store_.fetchItems(
      MOTriggerEventNotification::kEntityName, std::nullopt,
      [manager = manager_, queue = postQueue_,
       &clock = clock_](std::expected<FetchedItems, Error> items) {
        if (!items) {
          internal::QLRulesLogLine(2, kLogFunction, __LINE__,
                                   kFetchFailed + items.error().localizedDescription);
          return;
        }
        std::vector<std::shared_ptr<const TriggerEventNotification>> notifications;
        for (const FetchedItem& item : *items) {
          // Two things can leave `row` null: the fetched item holds something other than a managed
          // object, or the object is of another class. Both are logged and skipped, so one odd row
          // does not hold back the rest.
          const auto* object = std::get_if<std::shared_ptr<ManagedObject>>(&item);
          const auto row =
              object ? std::dynamic_pointer_cast<MOTriggerEventNotification>(*object) : nullptr;
          if (!row) {
            internal::QLRulesLogLine(2, kLogFunction, __LINE__,
                                     std::string(kRowSkipped) + "not a notification row");
            continue;
          }
          auto rebuilt = TriggerEventNotification::fromManagedObject(*row, clock);
          if (!rebuilt) {
            internal::QLRulesLogLine(2, kLogFunction, __LINE__,
                                     kRowSkipped + rebuilt.error().localizedDescription);
            continue;
          }
          notifications.push_back(std::move(*rebuilt));
        }
        // An empty batch queues no task.
        if (notifications.empty()) return;
        // One task carries the whole batch, so the posts keep their fetch order even if the queue
        // runs separate tasks concurrently.
        queue->async([manager, notifications = std::move(notifications)] {
          for (const auto& notification : notifications) manager->post(notification);
        });
      });
}

}  // namespace zanthe
