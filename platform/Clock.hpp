// Clock: the one source of "now" for everything that measures time, so tests can replace it.
//
//   const Clock& clock = Clock::system();
//   Date started = clock.now();
//
// `uptime` is monotonic and drives timers; `now` is wall time and may jump.
#pragma once

#include "platform/Date.hpp"

namespace zanthe {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Date now() const = 0;
  // Seconds since an arbitrary fixed origin; never goes backwards.
  virtual double uptime() const = 0;

  // The real clock of this machine.
  static const Clock& system();
};

}  // namespace zanthe
