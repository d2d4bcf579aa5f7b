// The older layer's background queues and its run-on-main function.
//
//   QLInitializeBackgroundQueues();
//   QLBackgroundQueueParallel()->async([] { ... });
//   QLEnsureBeginMainDispatch([] { updateUi(); });
//
// Despite the names, `QLBackgroundQueueParallel` is a serial queue labelled
// "QLBackgroundQueueParallel" and `QLBackgroundQueueSerial` is the default-priority global
// (concurrent) queue: code that needs mutual exclusion makes a serial queue of its own rather than
// relying on either. The queues are made once per process (the first initialisation, or the first
// use of either queue, makes them; later initialisations keep them, so queues in use are never
// released). Thread-safe.
#pragma once

#include <memory>

#include "platform/Executor.hpp"

namespace zanthe {

inline constexpr const char* kQLBackgroundQueueParallelLabel = "QLBackgroundQueueParallel";

void QLInitializeBackgroundQueues();
// Never null.
std::shared_ptr<Executor> QLBackgroundQueueParallel();
std::shared_ptr<Executor> QLBackgroundQueueSerial();

// Runs `task` at once when called on the main queue, else queues it on the main queue and
// returns.
void QLEnsureBeginMainDispatch(Task task);

}  // namespace zanthe
