/*
 * Forwards blocks to the engine queue and schedule calls to the process-wide engine; an empty
 * block returns before the queue is touched.
 */
#include "legacy/engine/QLZantheQueues.hpp"

#include <utility>

#include "legacy/engine/QLZantheEngine.hpp"

namespace zanthe {

void QLDispatchZantheQueue(Task block) {
  if (!block) return;
  QLZantheQueue()->sync(std::move(block));
}

std::shared_ptr<QLTaskSchedule> QLZantheSchedule() {
  return QLZantheEngine::instance().schedule();
}

void QLRefreshZantheScheduleEnabled(bool flag) {
  QLZantheEngine::instance().refreshScheduleEnabled(flag);
}

}  // namespace zanthe
