// TimerService: dispatch-source-like timers driven by a Clock, so tests advance time instead of
// sleeping.
//
//   auto handle = TimerService::system().schedule(5.0, std::nullopt, queue, [] { ... });
//   handle.reset();  // cancels; the block never runs afterwards
//
// A timer fires first `delay` seconds after scheduling, then every `repeat` seconds when given.
// Its block runs on `target`. Cancelling (or destroying the handle) is safe from any thread,
// including from inside the timer's own block: it neither deadlocks nor lets the timer fire again.
#pragma once

#include <memory>
#include <optional>

#include "platform/Executor.hpp"

namespace zanthe {

class TimerHandle {
 public:
  virtual ~TimerHandle() = default;  // implementations cancel on destruction
  virtual void cancel() = 0;
  virtual bool isCancelled() const = 0;
};

class TimerService {
 public:
  virtual ~TimerService() = default;

  // REQUIRES: delay >= 0; repeat, when given, > 0; target != nullptr.
  virtual std::unique_ptr<TimerHandle> schedule(double delay, std::optional<double> repeat,
                                                std::shared_ptr<Executor> target, Task block) = 0;

  // Timers on the real monotonic clock, served by one background thread.
  static TimerService& system();
};

}  // namespace zanthe
