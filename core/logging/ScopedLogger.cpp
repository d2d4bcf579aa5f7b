/*
 * The level methods fill in what their callers do not give and pass everything to `log`, which
 * builds one `LogEvent` and appends it to the shared `LogCentral`. Method and line number stay
 * empty unless `log` is called directly.
 */
#include "core/logging/ScopedLogger.hpp"

#include "core/logging/CallStack.hpp"
#include "core/logging/LogCentral.hpp"
#include "platform/Clock.hpp"

namespace zanthe {

void ScopedLogger::debug(std::string message) {
  log(LogLevel::debug, std::move(message), std::nullopt, std::nullopt, std::nullopt, std::nullopt);
}

void ScopedLogger::info(std::string message) {
  log(LogLevel::info, std::move(message), std::nullopt, std::nullopt, std::nullopt, std::nullopt);
}

void ScopedLogger::notice(std::string message) {
  log(LogLevel::notice, std::move(message), std::nullopt, std::nullopt, std::nullopt, std::nullopt);
}

void ScopedLogger::warn(std::string message, std::optional<Error> error) {
  log(LogLevel::warn, std::move(message), std::move(error), std::nullopt, std::nullopt,
      std::nullopt);
}

void ScopedLogger::error(std::string message, std::optional<Error> error) {
  // The stack is taken here, in the thread that logs the error, while the calling frames still
  // exist. Levels below error pass nullopt and skip that work.
  log(LogLevel::error, std::move(message), std::move(error), std::nullopt, std::nullopt,
      callStackSymbols());
}

void ScopedLogger::critical(std::string message, std::optional<Error> error) {
  log(LogLevel::critical, std::move(message), std::move(error), std::nullopt, std::nullopt,
      callStackSymbols());
}

void ScopedLogger::log(LogLevel level, std::string message, std::optional<Error> error,
                       std::optional<std::string> method, std::optional<std::int64_t> lineNumber,
                       std::optional<std::vector<std::string>> stacktrace) {
  // The time is read before the event is appended, so it tells when the line was logged, not when
  // a listener got it. `scope_` is copied because later lines need it again.
  LogCentral::sharedInstance().append(LogEvent{
      .timestamp = Clock::system().now(),
      .level = level,
      .scope = scope_,
      .message = std::move(message),
      .method = std::move(method),
      .line = lineNumber,
      .error = std::move(error),
      .stacktrace = std::move(stacktrace),
  });
}

}  // namespace zanthe
