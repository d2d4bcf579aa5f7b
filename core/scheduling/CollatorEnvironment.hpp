// CollatorEnvironment: what a Collator reads from the world around it: time, where size-triggered
// flushes run, the timer factory, and the two facts that open its flush gate (application state
// and battery). `system()` gives the real ones; tests replace single members.
//
//   CollatorEnvironment env = CollatorEnvironment::system();
//   env.battery = std::make_shared<FakeBattery>(BatteryState::charging);
#pragma once

#include <functional>
#include <memory>

#include "core/context/SDKApplicationState.hpp"
#include "core/scheduling/TimerScheduler.hpp"
#include "platform/Battery.hpp"
#include "platform/Clock.hpp"
#include "platform/Executor.hpp"

namespace zanthe {

struct CollatorEnvironment {
  // Long enough for an upload's own time-outs to end it first.
  static constexpr double kDefaultCompletionTimeout = 120.0;

  // REQUIRES: outlives every collator made with it.
  const Clock* clock = nullptr;
  // Runs size-triggered flushes. REQUIRES: runs tasks later, never inside `async`.
  std::shared_ptr<Executor> flushQueue;
  // nullptr: Scheduler::current() at each timer made.
  std::shared_ptr<TimerScheduler> scheduler;
  std::function<SDKApplicationState()> applicationState;
  // nullptr: Battery::shared() at each gate check.
  std::shared_ptr<Battery> battery;
  // Seconds a batch may stay with the delegate before it counts as failed; not finite or not
  // positive: no limit.
  double completionTimeout = kDefaultCompletionTimeout;

  // The system clock, the global queue of default quality of service, the process-wide timer
  // factory and battery, and the SDK context's application state.
  static CollatorEnvironment system();
};

}  // namespace zanthe
