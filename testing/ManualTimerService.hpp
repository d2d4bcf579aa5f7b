// ManualTimerService: a TimerService on a ManualClock; time passes, and timers fire, only when a
// test advances it.
//
//   ManualTimerService timers;                        // or ManualTimerService timers(clock);
//   auto h = timers.schedule(5, std::nullopt, exec, [] { ... });  timers.advance(5);
//
// `advance` fires due timers in deadline order (scheduling order among equal deadlines), each
// repeat separately, moving the clock to each deadline before posting the block to its target:
// with an ImmediateExecutor target the block runs inside `advance` and sees the clock at its
// deadline; timers it schedules that come due within the advanced span fire too. Call from one
// thread at a time.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/Timer.hpp"
#include "testing/ManualClock.hpp"

namespace zanthe::internal {
class TimerQueue;
}

namespace zanthe {

class ManualTimerService final : public TimerService {
 public:
  // Uses a clock of its own.
  ManualTimerService();
  // Moves `clock`, which must outlive this service.
  explicit ManualTimerService(ManualClock& clock);
  ~ManualTimerService() override;

  std::unique_ptr<TimerHandle> schedule(double delay, std::optional<double> repeat,
                                        std::shared_ptr<Executor> target, Task block) override;

  // REQUIRES: seconds >= 0.
  void advance(double seconds);
  // Fires the timers due at the clock's present uptime (after the clock was moved directly).
  void fireDue();

  std::size_t armedCount() const;
  // Seconds from now until the next timer fires, if any is armed.
  std::optional<double> nextFireIn() const;
  ManualClock& clock() { return *clock_; }

 private:
  std::unique_ptr<ManualClock> ownClock_;
  ManualClock* clock_;
  std::shared_ptr<internal::TimerQueue> timers_;
};

}  // namespace zanthe
