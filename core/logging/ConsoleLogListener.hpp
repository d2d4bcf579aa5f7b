// ConsoleLogListener: the console listener of the pipeline. It writes nothing: log lines leave the
// process only as telemetry.
//
//   ConsoleLogListener console;
//   console.loggerDidAppend(event);  // no output
#pragma once

#include "core/logging/LogListener.hpp"

namespace zanthe {

class ConsoleLogListener final : public LogListener {
 public:
  // The form its time stamps would take, were it to print.
  static constexpr const char* kDateFormat = "yyyy-MM-dd'T'HH:mm:ssZ";

  void loggerDidAppend(const LogEvent&) override {}
};

}  // namespace zanthe
