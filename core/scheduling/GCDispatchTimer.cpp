#include "core/scheduling/GCDispatchTimer.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "core/scheduling/DispatchInterval.hpp"
#include "core/scheduling/internal/CallerHandle.hpp"
#include "platform/GlobalQueue.hpp"
#include "platform/SerialQueue.hpp"

namespace zanthe {
namespace {

// Deadlines further away than this count as "never": no timer service needs to represent them.
constexpr double kNeverSeconds = 1e9;

}  // namespace

DispatchTimerContext DispatchTimerContext::system() {
  // Never destroyed: timers are still made and fired on other threads during exit.
  static const std::shared_ptr<Executor>& eventQueue =
      *new std::shared_ptr<Executor>(SerialQueue::create(GCDispatchTimer::kSchedulerQueueLabel));
  return {&TimerService::system(), eventQueue, globalQueue(QualityOfService::defaultQos)};
}

GCDispatchTimer::GCDispatchTimer(TimerScheduler::Block block, DispatchTimerContext context)
    : context_(std::move(context)), state_(std::move(block)) {}

std::shared_ptr<GCDispatchTimer> GCDispatchTimer::create(double interval, bool repeats,
                                                         TimerScheduler::Block block,
                                                         DispatchTimerContext context) {
  auto timer = std::make_shared<GCDispatchTimer>(std::move(block), std::move(context));
  timer->self_ = timer;
  timer->reschedule(interval, repeats);
  return internal::callerHandle(std::move(timer));
}

GCDispatchTimer::~GCDispatchTimer() {
  invalidate();
}

void GCDispatchTimer::reschedule(double interval, bool repeats) {
  if (state_.isInvalidated()) return;
  const double delay = dispatchInterval(interval).seconds();
  std::unique_ptr<TimerHandle> armed;
  if (!std::isnan(interval) && delay < kNeverSeconds) {
    std::optional<double> repeat;
    if (repeats && delay > 0) repeat = delay;
    armed = context_.timers->schedule(std::max(0.0, delay), repeat, context_.eventQueue,
                                      [weak = self_] {
                                        if (auto self = weak.lock()) self->tick();
                                      });
  }
  state_.replaceTimer(std::move(armed));
}

void GCDispatchTimer::unschedule() {
  state_.replaceTimer(nullptr);
}

void GCDispatchTimer::invalidate() {
  state_.invalidate();
}

void GCDispatchTimer::tick() {
  auto block = state_.block();
  if (!block) return;
  context_.workQueue->async([self = self_.lock(), block = std::move(block)] {
    if (!self || self->state_.isInvalidated()) return;
    (*block)(*self);
  });
}

}  // namespace zanthe
