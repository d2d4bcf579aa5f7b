// TimeZone: the offset from UTC in which time-of-day conditions read the clock. `current()` is the
// device's zone (LocalTime, the zone the older layer's calendar reads too), looked up at each use
// so that a change of zone applies at the next evaluation;
// `fixed()` is a constant offset, for tests and for hosts that pin a zone.
//
//   TimeZone zone = TimeZone::fixed(2 * 3600);
//   zone.hourMinute(Date::fromUtcText("2026-01-01T07:30:00Z").value());  // 930
#pragma once

#include <optional>

#include "platform/Date.hpp"

namespace zanthe {

class TimeZone {
 public:
  static TimeZone current() { return TimeZone(std::nullopt); }
  static TimeZone fixed(int secondsFromGmt) { return TimeZone(secondsFromGmt); }

  int secondsFromGmt(Date date) const;
  // The local wall-clock time of `date` as hours * 100 + minutes (0 to 2359), Gregorian calendar,
  // whatever the process locale is.
  int hourMinute(Date date) const;

 private:
  explicit TimeZone(std::optional<int> fixed) : fixed_(fixed) {}
  std::optional<int> fixed_;
};

}  // namespace zanthe
