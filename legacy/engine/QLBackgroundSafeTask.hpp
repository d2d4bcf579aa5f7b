// QLDispatchBackgroundSafeTask: runs a piece of work that a platform callback started inside a
// platform background task while background location updates are enabled, so the system does
// not suspend the process halfway through it.
//
//   QLDispatchBackgroundSafeTaskWithQueue([sensor, sample] { sensor->setAcceleration(sample); },
//                                         QLSensorsQueue::sharedQueue());
//
// Whether background updates are enabled is asked once per call: a background task is begun and
// ended for the same answer, so every end has its begin. The work runs at once on the caller's
// thread when `queue` is current, otherwise it is queued there; the end of the background task is
// queued on `queue` after it, and on a serial queue comes after the work.
// `QLDispatchBackgroundSafeTask` uses the sensors queue: our executors cannot tell which queue a
// caller is on, and the sensors queue is where the platform callbacks are handled.
#pragma once

#include <functional>
#include <memory>

#include "platform/BackgroundTasks.hpp"
#include "platform/Executor.hpp"

namespace zanthe {

inline constexpr const char* kBackgroundSafeTaskName = "QLBackgroundSafeTask";
inline constexpr const char* kBackgroundTaskExpiredMessage = "Background task expired";

// Where the answer "are background location updates enabled" comes from. The public location
// manager installs its own query when it is made; until then (and after `nullptr`) the answer is
// no. This is the one place to switch over. Thread-safe.
void QLSetBackgroundLocationUpdateEnabledQuery(std::function<bool()> query);
bool QLIsBackgroundLocationUpdateEnabled();

void QLDispatchBackgroundSafeTaskWithQueue(
    Task task, const std::shared_ptr<Executor>& queue,
    const std::shared_ptr<BackgroundTaskService>& service = BackgroundTaskService::shared());
void QLDispatchBackgroundSafeTask(Task task);

}  // namespace zanthe
