/*
 * Creates a new scoped logger on each call and passes the installation of global error handlers on
 * to `CrashHandlers`.
 */
#include "core/support/events/LogFactory.hpp"

#include "core/support/events/CrashHandlers.hpp"
#include "core/support/events/ScopedLogger.hpp"

namespace zanthe {

std::shared_ptr<Logger> LogFactory::create(std::string scope) {
  return std::make_shared<ScopedLogger>(std::move(scope));
}

void LogFactory::installGlobalErrorHandlers() {
  CrashHandlers::install();
}

}  // namespace zanthe
