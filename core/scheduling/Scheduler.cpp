#include "core/scheduling/Scheduler.hpp"

#include <utility>

#include "core/scheduling/DefaultScheduler.hpp"
#include "platform/internal/SharedSlot.hpp"

namespace zanthe {
namespace {

std::shared_ptr<TimerScheduler> makeDefaultScheduler() {
  return std::make_shared<DefaultScheduler>();
}

// Never destroyed: timers are still made on other threads while the process runs its exit
// handlers.
internal::SharedSlot<TimerScheduler>& sharedSlot() {
  return internal::SharedSlot<TimerScheduler>::leaked<&makeDefaultScheduler>();
}

}  // namespace

std::shared_ptr<TimerScheduler> Scheduler::current() {
  return sharedSlot().get();
}

void Scheduler::setCurrent(std::shared_ptr<TimerScheduler> scheduler) {
  sharedSlot().set(std::move(scheduler));
}

}  // namespace zanthe
