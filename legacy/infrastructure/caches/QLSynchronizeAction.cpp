/*
 * Logs a warning, naming the queue's label, when a blocking call is refused; the header's template
 * returns null straight after calling it.
 */
#include "legacy/infrastructure/caches/QLSynchronizeAction.hpp"

#include "core/logging/LogFactory.hpp"

namespace zanthe::internal {

void logSynchronizeActionOnCompletionQueue(const std::string& queueLabel) {
  static const std::shared_ptr<Logger> logger = LogFactory::create("QLSynchronizeAction");
  logger->warn("A blocking call on \"" + queueLabel +
               "\", the queue its completion runs on, would never return; it gives no result.");
}

}  // namespace zanthe::internal
