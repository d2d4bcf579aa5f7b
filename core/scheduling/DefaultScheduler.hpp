// DefaultScheduler: the TimerScheduler in place until something replaces it; makes
// GCDispatchTimers.
//
//   DefaultScheduler scheduler(DispatchTimerContext{&manualTimers, events, work});  // in tests
//   auto timer = scheduler.scheduledTimer(30, true, [] { ... });
#pragma once

#include "core/scheduling/GCDispatchTimer.hpp"
#include "core/scheduling/TimerScheduler.hpp"

namespace zanthe {

class DefaultScheduler final : public TimerScheduler {
 public:
  // Timers on the system context (see DispatchTimerContext::system).
  DefaultScheduler() = default;
  explicit DefaultScheduler(DispatchTimerContext context) : context_(std::move(context)) {}

  using TimerScheduler::scheduledTimer;
  std::shared_ptr<Scheduled> scheduledTimer(double interval, bool repeats, Block block) override;

 private:
  std::optional<DispatchTimerContext> context_;
};

}  // namespace zanthe
