// LogListener: receives every log event, one at a time, on LogCentral's serial queue.
//
//   class Printer : public LogListener { void loggerDidAppend(const LogEvent& e) override; };
//   LogCentral::addListener(std::make_shared<Printer>());
#pragma once

#include "core/logging/LogEvent.hpp"

namespace zanthe {

class LogListener {
 public:
  virtual ~LogListener() = default;
  // Runs on the logging queue, never on the thread that logged. Must not wait for that queue.
  virtual void loggerDidAppend(const LogEvent& log) = 0;
};

}  // namespace zanthe
