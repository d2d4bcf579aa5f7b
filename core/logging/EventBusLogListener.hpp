// EventBusLogListener: forwards log events of at least its level to the event bus as "log" events.
//
//   LogCentral::addListener(std::make_shared<EventBusLogListener>(LogLevel::info));
//   // logger->info("x") now reaches EventBus::shared(); logger->debug("y") does not.
#pragma once

#include "core/logging/LogListener.hpp"

namespace zanthe {

class EventBusLogListener final : public LogListener {
 public:
  explicit EventBusLogListener(LogLevel logLevel) : level_(logLevel) {}

  LogLevel level() const { return level_; }
  void loggerDidAppend(const LogEvent& log) override;

 private:
  LogLevel level_;
};

}  // namespace zanthe
