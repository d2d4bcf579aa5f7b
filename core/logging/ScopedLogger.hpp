// ScopedLogger: the Logger that stamps every line with its scope and hands it to LogCentral.
//
//   ScopedLogger logger("Pagination");
//   logger.info("page 3 loaded");
//
// Holds only its scope, so it is cheap to make and safe to share between threads.
#pragma once

#include <string>

#include "core/logging/Logger.hpp"

namespace zanthe {

class ScopedLogger final : public Logger {
 public:
  explicit ScopedLogger(std::string scope) : scope_(std::move(scope)) {}

  const std::string& scope() const { return scope_; }

  void debug(std::string message) override;
  void info(std::string message) override;
  void notice(std::string message) override;
  void warn(std::string message, std::optional<Error> error = std::nullopt) override;
  void error(std::string message, std::optional<Error> error = std::nullopt) override;
  void critical(std::string message, std::optional<Error> error = std::nullopt) override;

  void log(LogLevel level, std::string message, std::optional<Error> error,
           std::optional<std::string> method, std::optional<std::int64_t> lineNumber,
           std::optional<std::vector<std::string>> stacktrace) override;

 private:
  std::string scope_;
};

}  // namespace zanthe
