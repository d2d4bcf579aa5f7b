// QLSensorsQueue: the older layer's sensors queue, the serial queue on which all sensor work runs
// in arrival order, and its two entry points.
//
//   QLBeginSensorsQueueExecute([sensor, token] { sensor->updateRequirement(token, 10); });
//   QLSensorsQueueExecute([&] { snapshot = sensor->targetAccuracy(); });  // waits
//
// A serial queue of its own is made on first use unless the engine installs one first with
// `setSharedQueue` (tests install a manual executor). Header-only so the newer layer can post to
// it without linking the older layer. The slot is guarded by a mutex; blocks never run under it.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/Executor.hpp"
#include "platform/SerialQueue.hpp"

namespace zanthe {

class QLSensorsQueue {
 public:
  static constexpr const char* kLabel = "com.qlzanthe.QLZantheSDK.sensors";

  static std::shared_ptr<Executor> sharedQueue() {
    std::lock_guard lock(slot().mutex);
    if (!slot().queue) slot().queue = SerialQueue::create(kLabel);
    return slot().queue;
  }
  // nullptr makes the next `sharedQueue()` create a fresh queue.
  static void setSharedQueue(std::shared_ptr<Executor> queue) {
    std::lock_guard lock(slot().mutex);
    slot().queue = std::move(queue);
  }

 private:
  struct Slot {
    std::mutex mutex;
    std::shared_ptr<Executor> queue;
  };
  static Slot& slot() {
    static Slot instance;
    return instance;
  }
};

// Queues the block on the sensors queue and returns at once. An empty block does nothing.
inline void QLBeginSensorsQueueExecute(std::function<void()> block) {
  if (!block) return;
  QLSensorsQueue::sharedQueue()->async(std::move(block));
}

// Runs the block on the sensors queue and waits for it; inline when already on that queue. An
// empty block does nothing.
inline void QLSensorsQueueExecute(std::function<void()> block) {
  if (!block) return;
  QLSensorsQueue::sharedQueue()->sync(std::move(block));
}

}  // namespace zanthe
