// ModernNSTimer: a timer whose block runs directly on an event loop (by default the main queue
// the host pumps), for a scheduler that wants one. The default scheduler does not make it.
//
//   auto timer = ModernNSTimer::create(1.0, true, [](Scheduled&) { redraw(); });
//   timer.reset();  // stops it
//
// Fires only while that loop is pumped. Ownership and stopping are those of GCDispatchTimer: the
// caller's handle owns the timer, the tick refers to it weakly, and after the last release or
// `invalidate()` no block starts. The block and timer handle are an internal::TimerState, guarded
// by its mutex.
#pragma once

#include <memory>

#include "core/scheduling/TimerScheduler.hpp"
#include "core/scheduling/internal/TimerState.hpp"
#include "platform/Executor.hpp"
#include "platform/Timer.hpp"

namespace zanthe {

class ModernNSTimer final : public Scheduled {
 public:
  // REQUIRES: interval >= 0 (a repeating one > 0); runLoop != nullptr; `timers` outlives the timer.
  static std::shared_ptr<ModernNSTimer> create(double interval, bool repeats,
                                               TimerScheduler::Block block,
                                               std::shared_ptr<Executor> runLoop,
                                               TimerService& timers = TimerService::system());
  // On the main queue.
  static std::shared_ptr<ModernNSTimer> create(double interval, bool repeats,
                                               TimerScheduler::Block block);

  void invalidate() override;
  ~ModernNSTimer() override;

  // Use create(); public only for std::make_shared.
  explicit ModernNSTimer(TimerScheduler::Block block);

 private:
  void fire();

  internal::TimerState state_;
};

}  // namespace zanthe
