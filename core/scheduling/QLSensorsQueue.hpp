// QLSensorsQueue: the older layer's sensors queue, the serial queue on which all sensor work runs
// in arrival order, and its two entry points.
//
//   QLBeginSensorsQueueExecute([sensor, token] { sensor->updateRequirement(token, 10); });
//   QLSensorsQueueExecute([&] { snapshot = sensor->targetAccuracy(); });  // waits
//
// A serial queue of its own is made on first use unless the engine installs one first with
// `setSharedQueue` (tests install a manual executor). It lives in the core so that the newer layer
// can post to it without linking the older layer. The queue is kept in a process-wide
// `internal::SharedSlot` (its mutex owns it); blocks never run under that mutex.
#pragma once

#include <functional>
#include <memory>

#include "platform/Executor.hpp"

namespace zanthe {

class QLSensorsQueue {
 public:
  static constexpr const char* kLabel = "com.qlzanthe.QLZantheSDK.sensors";

  static std::shared_ptr<Executor> sharedQueue();
  // nullptr makes the next `sharedQueue()` create a fresh queue.
  static void setSharedQueue(std::shared_ptr<Executor> queue);
};

// Queues the block on the sensors queue and returns at once. An empty block does nothing.
void QLBeginSensorsQueueExecute(std::function<void()> block);

// Runs the block on the sensors queue and waits for it; inline when already on that queue. An
// empty block does nothing.
void QLSensorsQueueExecute(std::function<void()> block);

}  // namespace zanthe
