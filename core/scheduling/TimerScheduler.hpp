// TimerScheduler: a factory of timers, replaceable process-wide through Scheduler::current().
//
//   auto timer = Scheduler::current()->scheduledTimer(0.5, false, [] { ... });
//   auto again = scheduler.scheduledTimer(30, true, [](Scheduled& self) { self.invalidate(); });
//
// A block receives the very handle `scheduledTimer` returned (as a Scheduled&), valid while the
// block runs even if every other holder has let go.
#pragma once

#include <functional>
#include <memory>

#include "core/scheduling/Scheduled.hpp"

namespace zanthe {

class TimerScheduler {
 public:
  using Block = std::function<void(Scheduled&)>;

  virtual ~TimerScheduler() = default;

  // A timer that first fires `interval` seconds from now and, when `repeats`, every `interval`
  // seconds after that. Implementations bring `using TimerScheduler::scheduledTimer;` along.
  virtual std::shared_ptr<Scheduled> scheduledTimer(double interval, bool repeats, Block block) = 0;

  // The same with a block that does not need its handle.
  std::shared_ptr<Scheduled> scheduledTimer(double interval, bool repeats,
                                            std::function<void()> block) {
    return scheduledTimer(interval, repeats,
                          Block([block = std::move(block)](Scheduled&) { block(); }));
  }
};

}  // namespace zanthe
