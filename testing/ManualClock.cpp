/*
 * Reads and moves of both times share one mutex, but now() and uptime() lock separately, so an
 * advance on another thread can fall between the two reads.
 */
#include "testing/ManualClock.hpp"

#include <stdexcept>

namespace zanthe {

ManualClock::ManualClock(Date start, double uptime) : now_(start), uptime_(uptime) {}

Date ManualClock::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

double ManualClock::uptime() const {
  std::lock_guard lock(mutex_);
  return uptime_;
}

void ManualClock::advance(double seconds) {
  // Written as a negation so that NaN, which fails every comparison, is rejected along with
  // negatives.
  if (!(seconds >= 0)) throw std::invalid_argument("ManualClock: cannot go backwards");
  std::lock_guard lock(mutex_);
  now_ = now_.adding(seconds);
  uptime_ += seconds;
}

void ManualClock::setNow(Date now) {
  std::lock_guard lock(mutex_);
  now_ = now;
}

}  // namespace zanthe
