// GCDispatchTimer: the default scheduler's timer. Ticks arrive on one serial event queue shared by
// all such timers, which hands each tick's block at once to a work queue (by default the global
// concurrent queue of default quality of service), so no block ever holds the event queue.
//
//   auto timer = GCDispatchTimer::create(30, true, [](Scheduled&) { refresh(); });
//   timer->unschedule();  timer->reschedule(60, true);  timer.reset();  // stops it
//
// The caller's handle owns the timer; the tick refers to it weakly. While a block runs, the timer
// object is held, so the handle it receives stays valid. Once the last caller handle is released
// or `invalidate()` is called, no block starts any more, including a tick already handed to the
// work queue; a release from inside the timer's own block neither deadlocks nor fires again.
// A block that runs longer than the interval may overlap the next tick's block.
// The mutable state (block, timer handle, invalidation) is an internal::TimerState, guarded by its
// mutex; no block and no timer-service call runs under it.
#pragma once

#include <memory>

#include "core/scheduling/TimerScheduler.hpp"
#include "core/scheduling/internal/TimerState.hpp"
#include "platform/Executor.hpp"
#include "platform/Timer.hpp"

namespace zanthe {

// Where dispatch timers run: the timer service, the serial queue ticks arrive on and the queue
// their blocks run on. Tests pass a manual timer service and manual executors.
struct DispatchTimerContext {
  TimerService* timers = nullptr;
  std::shared_ptr<Executor> eventQueue;
  std::shared_ptr<Executor> workQueue;

  // System timers, the shared serial queue labelled kSchedulerQueueLabel (made on first use) and
  // the global queue of default quality of service.
  static DispatchTimerContext system();
};

class GCDispatchTimer final : public Scheduled {
 public:
  static constexpr const char* kSchedulerQueueLabel = "com.qlzanthe.QLZantheSDK.scheduler";

  // An armed, running timer; see TimerScheduler::scheduledTimer for `interval` and `repeats`.
  // A negative interval fires at once; NaN or an interval beyond about 30 years never fires; a
  // repeating timer whose interval is not positive fires once.
  // REQUIRES: context.timers, eventQueue and workQueue are set; the timer service outlives the
  // timer.
  static std::shared_ptr<GCDispatchTimer> create(
      double interval, bool repeats, TimerScheduler::Block block,
      DispatchTimerContext context = DispatchTimerContext::system());

  // Re-arms from now, replacing the previous arming; does nothing once invalidated.
  void reschedule(double interval, bool repeats);
  // Parks the timer: it stays valid but does not fire until `reschedule`.
  void unschedule();
  void invalidate() override;

  ~GCDispatchTimer() override;

  // Use create(); public only for std::make_shared.
  GCDispatchTimer(TimerScheduler::Block block, DispatchTimerContext context);

 private:
  void tick();

  const DispatchTimerContext context_;
  std::weak_ptr<GCDispatchTimer> self_;
  internal::TimerState state_;
};

}  // namespace zanthe
