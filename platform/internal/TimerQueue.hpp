// TimerQueue: timers ordered by deadline on one monotonic time line, shared by the system timer
// service (which serves it from a thread) and the manual one in testing/ (which a test advances).
//
//   auto timers = internal::TimerQueue::create([] { return Clock::system().uptime(); });
//   auto handle = timers->schedule(1.0, std::nullopt, queue, [] { ... });
//
// Firing posts the timer's block to its target executor; the posted block checks again that the
// timer was not cancelled meanwhile. A one-shot timer lets go of its block and target once it has
// fired. Cancelling drops the block (outside every lock, so the block's captures may cancel other
// timers as they die) and is safe from inside the timer's own block.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/Timer.hpp"

namespace zanthe::internal {

class TimerQueue : public std::enable_shared_from_this<TimerQueue> {
 public:
  using Now = std::function<double()>;
  struct Entry;

  static std::shared_ptr<TimerQueue> create(Now now);
  // Drops the blocks of timers still armed, so that blocks holding their own handles free them.
  ~TimerQueue();

  // REQUIRES: repeat, when given, > 0 and target != nullptr (else std::invalid_argument). A
  // negative or NaN delay counts as 0.
  std::unique_ptr<TimerHandle> schedule(double delay, std::optional<double> repeat,
                                        std::shared_ptr<Executor> target, Task block);

  // Fires the earliest timer due at or before `limit` and re-arms it one interval after its
  // deadline when it repeats. Returns the deadline that fired, or nothing when none was due.
  // With `coalesce` (the real service), a repeating timer whose previous block has not started
  // yet posts no other, and intervals already missed by `limit` are skipped.
  std::optional<double> fireNext(double limit, bool coalesce);

  std::optional<double> nextDeadline() const;
  std::size_t armedCount() const;

  // Fires timers as they come due on the time line of `now`, for ever.
  [[noreturn]] void serve();

 private:
  explicit TimerQueue(Now now) : now_(std::move(now)) {}
  void cancel(const std::shared_ptr<Entry>& entry);
  friend class QueuedTimerHandle;

  const Now now_;
  mutable std::mutex mutex_;  // guards timers_, nextId_ and every Entry::key
  std::condition_variable changed_;
  std::map<std::pair<double, std::uint64_t>, std::shared_ptr<Entry>> timers_;
  std::uint64_t nextId_ = 0;
};

}  // namespace zanthe::internal
