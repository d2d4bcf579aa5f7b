#include "core/scheduling/ModernNSTimer.hpp"

#include <utility>

#include "core/scheduling/internal/CallerHandle.hpp"
#include "platform/MainQueue.hpp"

namespace zanthe {

ModernNSTimer::ModernNSTimer(TimerScheduler::Block block) : state_(std::move(block)) {}

std::shared_ptr<ModernNSTimer> ModernNSTimer::create(double interval, bool repeats,
                                                     TimerScheduler::Block block) {
  return create(interval, repeats, std::move(block), MainQueue::shared());
}

std::shared_ptr<ModernNSTimer> ModernNSTimer::create(double interval, bool repeats,
                                                     TimerScheduler::Block block,
                                                     std::shared_ptr<Executor> runLoop,
                                                     TimerService& timers) {
  auto timer = std::make_shared<ModernNSTimer>(std::move(block));
  std::weak_ptr<ModernNSTimer> weak = timer;
  auto handle = timers.schedule(interval, repeats ? std::optional<double>(interval) : std::nullopt,
                                std::move(runLoop), [weak] {
                                  if (auto self = weak.lock()) self->fire();
                                });
  timer->state_.replaceTimer(std::move(handle));
  return internal::callerHandle(std::move(timer));
}

ModernNSTimer::~ModernNSTimer() {
  invalidate();
}

void ModernNSTimer::invalidate() {
  state_.invalidate();
}

void ModernNSTimer::fire() {
  if (auto block = state_.block()) (*block)(*this);
}

}  // namespace zanthe
