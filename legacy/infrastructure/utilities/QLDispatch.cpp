#include "legacy/infrastructure/utilities/QLDispatch.hpp"

#include <mutex>

#include "platform/GlobalQueue.hpp"
#include "platform/MainQueue.hpp"
#include "platform/SerialQueue.hpp"

namespace zanthe {
namespace {

struct BackgroundQueues {
  std::shared_ptr<Executor> parallel;
  std::shared_ptr<Executor> serial;
};

const BackgroundQueues& queues() {
  // Never destroyed: blocks may still be queued when the process exits.
  static const BackgroundQueues* made =
      new BackgroundQueues{SerialQueue::create(kQLBackgroundQueueParallelLabel), globalQueue()};
  return *made;
}

}  // namespace

void QLInitializeBackgroundQueues() {
  queues();
}

std::shared_ptr<Executor> QLBackgroundQueueParallel() {
  return queues().parallel;
}

std::shared_ptr<Executor> QLBackgroundQueueSerial() {
  return queues().serial;
}

void QLEnsureBeginMainDispatch(Task task) {
  auto main = MainQueue::shared();
  if (main->isCurrent()) {
    task();
  } else {
    main->async(std::move(task));
  }
}

}  // namespace zanthe
