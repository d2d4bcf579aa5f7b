#include "core/scheduling/DefaultScheduler.hpp"

namespace zanthe {

std::shared_ptr<Scheduled> DefaultScheduler::scheduledTimer(double interval, bool repeats,
                                                            Block block) {
  return GCDispatchTimer::create(interval, repeats, std::move(block),
                                 context_ ? *context_ : DispatchTimerContext::system());
}

}  // namespace zanthe
