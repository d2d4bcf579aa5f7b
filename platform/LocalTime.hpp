// LocalTime: the device's time zone, the one zone in which both layers read wall-clock times.
// It is the C library's local zone: the TZ variable when set (a zone name, ":name" or a rule
// such as "EST5EDT,M3.2.0,M11.1.0"), else /etc/localtime, else UTC. Past the last change that a
// zone file lists, the file's closing rule keeps applying, so 2040 has daylight-saving time too.
//
//   int offset = LocalTime::secondsFromGmt(now);          // 7200 in Berlin in summer
//   Date midnight = LocalTime::dateOfWallTime(wallDay);     // first instant of that wall time
//
// A change of TZ takes effect after tzset(). Thread-safe (localtime_r).
#pragma once

#include <cstdint>
#include <functional>

#include "platform/Date.hpp"

namespace zanthe {

struct LocalTime {
  // Offset from UTC at `date` in seconds; 0 for a date that is not finite.
  static int secondsFromGmt(Date date);

  // The instant at which the wall clock first shows `wallSeconds` (seconds since 1970-01-01
  // 00:00 on the wall clock): of a time that a change repeats, the earlier; of a time that a
  // change skips, the instant of the change. `offsetAt` gives a zone's offset at a Unix second;
  // without it the device's zone is used. Changes are assumed to lie more than a day apart.
  using OffsetAt = std::function<std::int64_t(std::int64_t unixSeconds)>;
  static std::int64_t firstInstantOfWallTime(std::int64_t wallSeconds, const OffsetAt& offsetAt);
  static Date dateOfWallTime(std::int64_t wallSeconds);
  // The wall-clock seconds since 1970-01-01 00:00 that the device's zone shows at `date`.
  static std::int64_t wallTimeOfDate(Date date);
  // The first Unix second after `from`, and no later than `until`, at which the device's offset
  // differs from the one at `from`; `until` when there is none. Changes less than six hours
  // apart may be missed.
  static std::int64_t nextOffsetChange(std::int64_t from, std::int64_t until);
};

}  // namespace zanthe
