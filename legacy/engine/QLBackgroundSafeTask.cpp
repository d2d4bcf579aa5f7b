#include "legacy/engine/QLBackgroundSafeTask.hpp"

#include <mutex>

#include "core/scheduling/QLSensorsQueue.hpp"
#include "core/logging/QLLogMsg.hpp"

namespace zanthe {

namespace {

struct QuerySlot {
  std::mutex mutex;  // guards query
  std::function<bool()> query;
};

QuerySlot& querySlot() {
  static QuerySlot slot;
  return slot;
}

}  // namespace

void QLSetBackgroundLocationUpdateEnabledQuery(std::function<bool()> query) {
  std::lock_guard lock(querySlot().mutex);
  querySlot().query = std::move(query);
}

bool QLIsBackgroundLocationUpdateEnabled() {
  std::function<bool()> query;
  {
    std::lock_guard lock(querySlot().mutex);
    query = querySlot().query;
  }
  return query && query();
}

void QLDispatchBackgroundSafeTaskWithQueue(Task task, const std::shared_ptr<Executor>& queue,
                                           const std::shared_ptr<BackgroundTaskService>& service) {
  const bool background = QLIsBackgroundLocationUpdateEnabled();
  BackgroundTaskIdentifier identifier = kBackgroundTaskInvalid;
  if (background) {
    identifier = service->beginBackgroundTask([] {
      if (auto log = QLLogMsg::sharedLogMsg()) {
        log->output(0, "QLDispatchBackgroundSafeTaskWithQueue", __LINE__,
                    kBackgroundTaskExpiredMessage);
      }
    });
  }
  if (queue->isCurrent()) {
    task();
  } else {
    queue->async(std::move(task));
  }
  if (background && identifier != kBackgroundTaskInvalid) {
    queue->async([service, identifier] { service->endBackgroundTask(identifier); });
  }
}

void QLDispatchBackgroundSafeTask(Task task) {
  QLDispatchBackgroundSafeTaskWithQueue(std::move(task), QLSensorsQueue::sharedQueue());
}

}  // namespace zanthe
