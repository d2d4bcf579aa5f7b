// BackgroundTaskManager: keeps at most one background task for the location sensor, which asks
// for background time each time it schedules its periodic-update timers.
//
//   BackgroundTaskManager::sharedInstance().startNewBackgroundTask([] { restartUpdates(); });
//   BackgroundTaskManager::sharedInstance().endBackgroundTasks();
//
// A start begins the new task before ending the one held, so background time never lapses across
// the switch. When a task runs out, the caller's handler runs, then that task (and only that one)
// is ended and forgotten. Thread-safe: a mutex guards the list of held tasks; the platform and the
// caller's handler are called outside it.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/logging/Logger.hpp"
#include "platform/BackgroundTasks.hpp"
#include "platform/UserNotices.hpp"

namespace zanthe {

class BackgroundTaskManager {
 public:
  static constexpr std::string_view kLogScope = "BackgroundTaskManager";
  static constexpr std::string_view kExpiredMessage =
      "Location service restarted to prevent OS termination";

  // Over BackgroundTaskService::shared(); made on first use, never destroyed.
  static BackgroundTaskManager& sharedInstance();

  // REQUIRES: service != nullptr; the manager outlives the tasks it begins.
  // `notices` may be null: no notification is then presented.
  explicit BackgroundTaskManager(std::shared_ptr<BackgroundTaskService> service,
                                 std::shared_ptr<UserNotices> notices = nullptr);
  BackgroundTaskManager(const BackgroundTaskManager&) = delete;
  BackgroundTaskManager& operator=(const BackgroundTaskManager&) = delete;

  // Begins a new task, then ends every task held before. `expirationHandler` runs if the new
  // task runs out before it is ended. An identifier of a refused request is held like any other
  // and handed back to the platform by the next start or end.
  void startNewBackgroundTask(std::function<void()> expirationHandler);
  // Ends every held task, oldest first. With none held, does nothing.
  void endBackgroundTasks();

  // Held tasks, oldest first (at most one between calls).
  std::vector<BackgroundTaskIdentifier> heldTasks() const;

 private:
  friend struct BackgroundTaskManagerProbe;  // lets the tests reach presentNotification

  void taskExpired(BackgroundTaskIdentifier identifier);
  // A diagnostic local notification shown a tenth of a second later, named "locationEngine "
  // and a random number. Kept for debugging sessions; no path of the framework calls it.
  void presentNotification(const std::string& text);

  std::shared_ptr<BackgroundTaskService> service_;
  std::shared_ptr<UserNotices> notices_;
  std::shared_ptr<Logger> logger_;
  mutable std::mutex mutex_;  // guards backgroundTaskList_
  std::vector<BackgroundTaskIdentifier> backgroundTaskList_;
};

}  // namespace zanthe
