// FakeBackgroundTaskService: a BackgroundTaskService whose tasks run out when the test says so.
//
//   auto tasks = std::make_shared<FakeBackgroundTaskService>();
//   tasks->expire(tasks->activeTasks().front());  // runs that task's expiration handler
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/BackgroundTasks.hpp"

namespace zanthe {

// Thread-safe: one mutex guards the record; handlers run outside it.
class FakeBackgroundTaskService final : public BackgroundTaskService {
 public:
  BackgroundTaskIdentifier beginBackgroundTask(std::function<void()> expirationHandler) override;
  void endBackgroundTask(BackgroundTaskIdentifier identifier) override;

  // While false, begin gives kBackgroundTaskInvalid (and keeps no handler).
  void setGrantsTime(bool grants);
  // Runs the task's expiration handler, as the system does when time runs out. The task stays
  // active until its owner ends it. False when the task is not active.
  bool expire(BackgroundTaskIdentifier identifier);

  // Begun and not yet ended, oldest first.
  std::vector<BackgroundTaskIdentifier> activeTasks() const;
  // Every identifier handed to endBackgroundTask, in order.
  std::vector<BackgroundTaskIdentifier> endCalls() const;
  // Every identifier begin gave, in order (kBackgroundTaskInvalid included).
  std::vector<BackgroundTaskIdentifier> beginResults() const;

 private:
  mutable std::mutex mutex_;
  bool grants_ = true;
  BackgroundTaskIdentifier next_ = 0;
  std::map<BackgroundTaskIdentifier, std::function<void()>> active_;
  std::vector<BackgroundTaskIdentifier> endCalls_;
  std::vector<BackgroundTaskIdentifier> beginResults_;
};

}  // namespace zanthe
