/*
 * Starts the graph's timers: the repeating and one-shot forms differ in a single flag and share
 * timer(), which picks the scheduler and wraps the tick so that it reaches the graph's queue.
 */
#include "signal_processing/graph/GraphTiming.hpp"

#include <utility>

#include "core/scheduling/Scheduler.hpp"

namespace zanthe {

std::shared_ptr<Scheduled> GraphTiming::repeatingTimer(double interval,
                                                       std::function<void()> tick) const {
  return timer(interval, true, std::move(tick));
}

std::shared_ptr<Scheduled> GraphTiming::oneShotTimer(double delay,
                                                     std::function<void()> tick) const {
  return timer(delay, false, std::move(tick));
}

std::shared_ptr<Scheduled> GraphTiming::timer(double interval, bool repeats,
                                              std::function<void()> tick) const {
  auto timers = scheduler ? scheduler : Scheduler::current();
  // The block captures its own copies of the queue and the tick, so a running timer does not
  // depend on the GraphTiming that started it.
  return timers->scheduledTimer(interval, repeats,
                                std::function<void()>([target = queue, tick = std::move(tick)] {
                                  if (target) {
                                    // Posts a copy, because a repeating timer needs the same tick
                                    // again next time.
                                    target->async(tick);
                                  } else {
                                    tick();
                                  }
                                }));
}

}  // namespace zanthe
