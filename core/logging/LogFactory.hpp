// LogFactory: where every component gets its logger, and where the crash handlers are installed.
//
//   static const std::shared_ptr<Logger> logger = LogFactory::create("Storage");
//   LogFactory::installGlobalErrorHandlers();  // once, early in the host's start
#pragma once

#include <memory>
#include <string>

#include "core/logging/Logger.hpp"

namespace zanthe {

class LogFactory {
 public:
  // A new logger for `scope` on every call.
  static std::shared_ptr<Logger> create(std::string scope);

  // Logs uncaught exceptions and fatal signals at critical level before the process ends, and
  // keeps a broken pipe from ending it. See CrashHandlers.hpp.
  static void installGlobalErrorHandlers();
};

}  // namespace zanthe
