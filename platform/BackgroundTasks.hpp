// BackgroundTaskService: asks the system for time to keep working while the application is in the
// background, and gives it back. The system calls a task's expiration handler shortly before the
// time runs out; the owner must then end the task.
//
//   auto id = BackgroundTaskService::shared()->beginBackgroundTask([] { /* wrap up */ });
//   BackgroundTaskService::shared()->endBackgroundTask(id);
//
// A Linux process is not suspended in the background, so the default service grants every
// request and never lets a task run out. The fake in testing/ lets tests refuse and expire tasks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace zanthe {

using BackgroundTaskIdentifier = std::uint64_t;

// What `beginBackgroundTask` gives when the system grants no time. Ending it is harmless.
inline constexpr BackgroundTaskIdentifier kBackgroundTaskInvalid = 0;

class BackgroundTaskService {
 public:
  virtual ~BackgroundTaskService() = default;

  // A new task's identifier, or kBackgroundTaskInvalid. `expirationHandler` runs at most once,
  // on a thread of the service's choosing, and never after the task was ended.
  virtual BackgroundTaskIdentifier beginBackgroundTask(std::function<void()> expirationHandler) = 0;
  // Ends the task; unknown or already ended identifiers are ignored.
  virtual void endBackgroundTask(BackgroundTaskIdentifier identifier) = 0;

  // The process-wide service (thread-safe). nullptr restores the default.
  static std::shared_ptr<BackgroundTaskService> shared();
  static void setShared(std::shared_ptr<BackgroundTaskService> service);
};

}  // namespace zanthe
