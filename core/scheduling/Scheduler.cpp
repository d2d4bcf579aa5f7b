#include "core/scheduling/Scheduler.hpp"

#include <mutex>
#include <utility>

#include "core/scheduling/DefaultScheduler.hpp"

namespace zanthe {
namespace {

struct Slot {
  std::mutex mutex;
  std::shared_ptr<TimerScheduler> scheduler;  // made on first use
};

Slot& slot() {
  // Never destroyed: timers are still made on other threads while the process runs its exit
  // handlers.
  static Slot& instance = *new Slot;
  return instance;
}

}  // namespace

std::shared_ptr<TimerScheduler> Scheduler::current() {
  Slot& s = slot();
  std::lock_guard lock(s.mutex);
  if (!s.scheduler) s.scheduler = std::make_shared<DefaultScheduler>();
  return s.scheduler;
}

void Scheduler::setCurrent(std::shared_ptr<TimerScheduler> scheduler) {
  Slot& s = slot();
  std::shared_ptr<TimerScheduler> previous;
  std::lock_guard lock(s.mutex);
  previous = std::exchange(s.scheduler, std::move(scheduler));
}

}  // namespace zanthe
