// Logger: what a component logs through, bound to the component's scope.
//
//   static const auto logger = LogFactory::create("Storage");
//   logger->warn("write failed", error);
//
// Usable from any thread; a call only builds the event and queues it (error and critical also
// capture the caller's call stack).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/logging/LogLevel.hpp"
#include "platform/Error.hpp"

namespace zanthe {

class Logger {
 public:
  virtual ~Logger() = default;

  virtual void debug(std::string message) = 0;
  virtual void info(std::string message) = 0;
  virtual void notice(std::string message) = 0;
  virtual void warn(std::string message, std::optional<Error> error = std::nullopt) = 0;
  virtual void error(std::string message, std::optional<Error> error = std::nullopt) = 0;
  virtual void critical(std::string message, std::optional<Error> error = std::nullopt) = 0;

  virtual void log(LogLevel level, std::string message, std::optional<Error> error,
                   std::optional<std::string> method, std::optional<std::int64_t> lineNumber,
                   std::optional<std::vector<std::string>> stacktrace) = 0;
};

}  // namespace zanthe
