/*
 * Records events and flush calls under one mutex, and installs the recording bus as the shared one
 * for a scope. Reads return copies, so a test can inspect them while other threads still log.
 */
#include "testing/CapturingEventBus.hpp"

#include "core/logging/LogCentral.hpp"

namespace zanthe {

void CapturingEventBus::event(Event event) {
  std::lock_guard lock(mutex_);
  events_.push_back(std::move(event));
}

void CapturingEventBus::flushAll() {
  std::lock_guard lock(mutex_);
  ++flushCount_;
}

std::vector<Event> CapturingEventBus::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

int CapturingEventBus::flushCount() const {
  std::lock_guard lock(mutex_);
  return flushCount_;
}

ScopedEventBus::ScopedEventBus() : bus_(std::make_shared<CapturingEventBus>()) {
  LogCentral::sharedInstance().flush();  // events logged before belong to the previous bus
  EventBus::setShared(bus_);
}

ScopedEventBus::~ScopedEventBus() {
  // Has to come before the swap, so that events still queued reach this bus and not its
  // replacement.
  LogCentral::sharedInstance().flush();
  EventBus::setShared(nullptr);
}

}  // namespace zanthe
