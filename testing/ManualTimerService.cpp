/*
 * Drives a timer queue from a manual clock: the queue reads time through a callback on the clock's
 * uptime, and advance steps that clock from one deadline to the next, firing as it goes. Moving
 * only the wall time therefore makes no timer due.
 */
#include "testing/ManualTimerService.hpp"

#include <algorithm>
#include <stdexcept>

#include "platform/internal/TimerQueue.hpp"

namespace zanthe {

namespace {

std::shared_ptr<internal::TimerQueue> queueOn(const ManualClock* clock) {
  return internal::TimerQueue::create([clock] { return clock->uptime(); });
}

}  // namespace

ManualTimerService::ManualTimerService()
    : ownClock_(std::make_unique<ManualClock>()),
      clock_(ownClock_.get()),
      timers_(queueOn(clock_)) {}

ManualTimerService::ManualTimerService(ManualClock& clock)
    : clock_(&clock), timers_(queueOn(clock_)) {}

ManualTimerService::~ManualTimerService() = default;

std::unique_ptr<TimerHandle> ManualTimerService::schedule(double delay,
                                                          std::optional<double> repeat,
                                                          std::shared_ptr<Executor> target,
                                                          Task block) {
  return timers_->schedule(delay, repeat, std::move(target), std::move(block));
}

void ManualTimerService::advance(double seconds) {
  if (!(seconds >= 0)) throw std::invalid_argument("ManualTimerService: cannot go backwards");
  const double end = clock_->uptime() + seconds;
  // The deadline is asked for again each round, since a block run by the last firing may have
  // scheduled a new timer. From uptime 1000, advance(10) with deadlines 1004 and 1012 stops at
  // 1004, fires, then ends at 1010.
  while (auto next = timers_->nextDeadline()) {
    if (*next > end) break;
    // An overdue deadline fires without moving the clock, which would throw on a negative step.
    if (*next > clock_->uptime()) clock_->advance(*next - clock_->uptime());
    timers_->fireNext(*next, false);
  }
  // A block may have moved the clock past the end already; then there is nothing left to add.
  if (end > clock_->uptime()) clock_->advance(end - clock_->uptime());
}

void ManualTimerService::fireDue() {
  advance(0);
}

std::size_t ManualTimerService::armedCount() const {
  return timers_->armedCount();
}

std::optional<double> ManualTimerService::nextFireIn() const {
  auto next = timers_->nextDeadline();
  if (!next) return std::nullopt;
  // An overdue timer reports 0, not a negative wait.
  return std::max(0.0, *next - clock_->uptime());
}

}  // namespace zanthe
