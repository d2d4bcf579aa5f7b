#include "core/scheduling/QLSensorsQueue.hpp"

#include <utility>

#include "platform/SerialQueue.hpp"
#include "platform/internal/SharedSlot.hpp"

namespace zanthe {

namespace {

std::shared_ptr<Executor> makeSensorsQueue() {
  return SerialQueue::create(QLSensorsQueue::kLabel);
}

internal::SharedSlot<Executor>& sharedSlot() {
  return internal::SharedSlot<Executor>::leaked<&makeSensorsQueue>();
}

}  // namespace

std::shared_ptr<Executor> QLSensorsQueue::sharedQueue() {
  return sharedSlot().get();
}

void QLSensorsQueue::setSharedQueue(std::shared_ptr<Executor> queue) {
  sharedSlot().set(std::move(queue));
}

void QLBeginSensorsQueueExecute(std::function<void()> block) {
  if (!block) return;
  QLSensorsQueue::sharedQueue()->async(std::move(block));
}

void QLSensorsQueueExecute(std::function<void()> block) {
  if (!block) return;
  QLSensorsQueue::sharedQueue()->sync(std::move(block));
}

}  // namespace zanthe
