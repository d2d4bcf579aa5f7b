// GraphTiming: where the timed nodes of the signal graph get the time and their timers from, and
// the serial executor that owns the graph's state. Timer ticks are hopped onto that executor, so
// a node's fields are only ever touched there.
//
//   GraphTiming timing{.dateGenerator = [&] { return clock.now(); }, .queue = graphQueue};
//   auto timer = timing.repeatingTimer(5.0, [] { /* runs on graphQueue */ });
//
// The defaults are the system's: the current date, the system clock, Scheduler::current() at the
// moment a timer starts, and ticks run on whatever thread the scheduler calls them (no queue).
#pragma once

#include <functional>
#include <memory>

#include "core/scheduling/Scheduled.hpp"
#include "core/scheduling/TimerScheduler.hpp"
#include "platform/Clock.hpp"
#include "platform/Date.hpp"
#include "platform/Executor.hpp"

namespace zanthe {

struct GraphTiming {
  // The nodes' date generator: starts of starvation and suppression and their durations.
  std::function<Date()> dateGenerator = [] { return Clock::system().now(); };
  // The platform's clock, against which the time stamps of platform locations are measured.
  // REQUIRES: outlives every node made with this timing.
  const Clock* platformClock = &Clock::system();
  // Nothing: Scheduler::current() when a timer starts.
  std::shared_ptr<TimerScheduler> scheduler;
  // The graph's serial executor. Nothing: ticks run on the scheduler's thread.
  std::shared_ptr<Executor> queue;

  // A repeating timer whose every tick runs `tick` on `queue`. Releasing the handle stops it; a
  // tick already posted to the queue still runs, so `tick` checks that its timer is current.
  std::shared_ptr<Scheduled> repeatingTimer(double interval, std::function<void()> tick) const;
  // The same, firing once after `delay`.
  std::shared_ptr<Scheduled> oneShotTimer(double delay, std::function<void()> tick) const;

 private:
  std::shared_ptr<Scheduled> timer(double interval, bool repeats, std::function<void()> tick) const;
};

}  // namespace zanthe
