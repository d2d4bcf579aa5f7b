// EventBus: where telemetry events go. The telemetry service implements it and installs itself;
// until something is installed, events are dropped.
//
//   EventBus::shared()->event(logEvent.toEvent());
//   EventBus::shared()->flushAllWaiting(2.0);  // crash handlers, before the process dies
//
// `shared()` and `setShared()` may be called from any thread (a mutex guards the slot); install the
// real bus before events that should reach it are raised.
#pragma once

#include <memory>

#include "core/event_bus/Event.hpp"

namespace zanthe {

class EventBus {
 public:
  virtual ~EventBus() = default;

  // Takes one event; returns at once and never fails. Called from any thread.
  virtual void event(Event event) = 0;

  // Asks for every queued event to be handed on now, on the caller's thread; returns when the
  // attempt has started or ended. Called from crash paths: must not wait without bound.
  virtual void flushAll() = 0;

  // `flushAll`, then waits until what it handed on has been answered, for at most `seconds`:
  // never longer, whatever the receiver does. The default waits for nothing.
  virtual void flushAllWaiting(double seconds) {
    (void)seconds;
    flushAll();
  }

  // The bus in place; never null.
  static std::shared_ptr<EventBus> shared();
  // Replaces the bus; nullptr puts back the default that drops every event.
  static void setShared(std::shared_ptr<EventBus> bus);
};

}  // namespace zanthe
