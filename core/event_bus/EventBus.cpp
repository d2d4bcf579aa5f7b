#include "core/event_bus/EventBus.hpp"

#include <utility>

#include "platform/internal/SharedSlot.hpp"

namespace zanthe {
namespace {

class DroppingEventBus final : public EventBus {
 public:
  void event(Event) override {}
  void flushAll() override {}
};

std::shared_ptr<EventBus> makeDroppingEventBus() {
  return std::make_shared<DroppingEventBus>();
}

// Never destroyed: loggers may still run while static objects are torn down.
internal::SharedSlot<EventBus>& sharedSlot() {
  return internal::SharedSlot<EventBus>::leaked<&makeDroppingEventBus>();
}

}  // namespace

std::shared_ptr<EventBus> EventBus::shared() {
  return sharedSlot().get();
}

void EventBus::setShared(std::shared_ptr<EventBus> bus) {
  sharedSlot().set(std::move(bus));  // nullptr: events are dropped again
}

}  // namespace zanthe
