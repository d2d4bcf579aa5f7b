#include "core/logging/EventBusLogListener.hpp"

#include "core/event_bus/EventBus.hpp"

namespace zanthe {

void EventBusLogListener::loggerDidAppend(const LogEvent& log) {
  if (log.level >= level_) EventBus::shared()->event(log.toEvent());
}

}  // namespace zanthe
