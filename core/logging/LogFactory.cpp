#include "core/logging/LogFactory.hpp"

#include "core/logging/CrashHandlers.hpp"
#include "core/logging/ScopedLogger.hpp"

namespace zanthe {

std::shared_ptr<Logger> LogFactory::create(std::string scope) {
  return std::make_shared<ScopedLogger>(std::move(scope));
}

void LogFactory::installGlobalErrorHandlers() {
  CrashHandlers::install();
}

}  // namespace zanthe
