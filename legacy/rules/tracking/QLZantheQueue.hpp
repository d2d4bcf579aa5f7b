// The older engine's serial queue: rule-set changes, engine reconfiguration, tracker refreshes and
// the tasks of the engine's schedule run on it, one at a time, in the order they were added.
//
//   QLBeginDispatchZantheQueue([tracker] { tracker->refreshMonitoredFences(); });
//   QLZantheQueue()->sync([] { ... });  // waits for everything queued before
//
// The queue is made once per process on first use (thread-safe) and lives until exit; every call
// returns the same queue, labelled "QLZantheSDK Queue".
#pragma once

#include <memory>

#include "platform/Executor.hpp"

namespace zanthe {

inline constexpr const char* kQLZantheQueueLabel = "QLZantheSDK Queue";

std::shared_ptr<Executor> QLZantheQueue();

// Adds the task to the engine queue and returns at once; an empty task adds nothing.
void QLBeginDispatchZantheQueue(Task task);

}  // namespace zanthe
