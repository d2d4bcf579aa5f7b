#include "legacy/rules/tracking/QLZantheQueue.hpp"

#include <utility>

#include "platform/SerialQueue.hpp"

namespace zanthe {

std::shared_ptr<Executor> QLZantheQueue() {
  // Never destroyed: tasks queued from static destructors at exit still find a queue.
  static const auto* const queue =
      new std::shared_ptr<Executor>(SerialQueue::create(kQLZantheQueueLabel));
  return *queue;
}

void QLBeginDispatchZantheQueue(Task task) {
  if (!task) return;
  QLZantheQueue()->async(std::move(task));
}

}  // namespace zanthe
