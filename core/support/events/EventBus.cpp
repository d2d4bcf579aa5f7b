/*
 * Holds the one event bus shared by the process, behind a mutex. Until a bus is set, or after null
 * is set, a bus that drops everything stands in, so callers of `shared` need no null check.
 */
#include "core/support/events/EventBus.hpp"

#include <mutex>
#include <utility>

namespace zanthe {
namespace {

class DroppingEventBus final : public EventBus {
 public:
  void event(Event) override {}
  void flushAll() override {}
};

struct Slot {
  std::mutex mutex;
  std::shared_ptr<EventBus> bus = std::make_shared<DroppingEventBus>();
};

Slot& slot() {
  // Never destroyed: loggers may still run while static objects are torn down.
  static Slot& instance = *new Slot;
  return instance;
}

}  // namespace

std::shared_ptr<EventBus> EventBus::shared() {
  Slot& s = slot();
  std::lock_guard lock(s.mutex);
  return s.bus;
}

void EventBus::setShared(std::shared_ptr<EventBus> bus) {
  if (!bus) bus = std::make_shared<DroppingEventBus>();
  Slot& s = slot();
  // Declared outside the locked block so that the old bus, if this was its last owner, is
  // destroyed after the mutex is released; its destructor may then call `shared` without deadlock.
  std::shared_ptr<EventBus> previous;
  {
    std::lock_guard lock(s.mutex);
    previous = std::exchange(s.bus, std::move(bus));
  }
}

}  // namespace zanthe
