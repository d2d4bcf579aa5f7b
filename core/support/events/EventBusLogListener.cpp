/*
 * Forwards log events at or above its level to the bus shared at that moment.
 */
#include "core/support/events/EventBusLogListener.hpp"

#include "core/support/events/EventBus.hpp"

namespace zanthe {

void EventBusLogListener::loggerDidAppend(const LogEvent& log) {
  if (log.level >= level_) EventBus::shared()->event(log.toEvent());
}

}  // namespace zanthe
