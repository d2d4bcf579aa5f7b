// QLCalendar: the Gregorian calendar in one time zone, for placing times of day on local days and
// stepping whole calendar days. `current()` is the device's zone as the newer layer reads it
// (LocalTime: TZ first, the zone file's closing rule past its last listed change); a named zone
// comes from the system's time-zone database and keeps, after the last change its file lists, the
// offset that change set.
//
//   auto paris = QLCalendar::withTimeZone("Europe/Paris").value();
//   Date midnight = paris.startOfDay(date);
//   Date yesterday = paris.addingDays(midnight, -1);  // 23 or 25 hours back across a change
//
// Local times that a daylight-saving change skips resolve to the instant the change happens;
// local times it repeats resolve to the earlier instant. Copyable and safe to share between
// threads (it only refers to the immutable database entry, or to the C library's local zone).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Date.hpp"

namespace date {
class time_zone;
}

namespace zanthe {

class QLCalendar {
 public:
  struct DayComponents {
    std::int64_t year;
    unsigned month;  // 1-12
    unsigned day;    // 1-31
  };

  // The device's time zone, read at each use, so a change of TZ (after tzset) applies at once.
  static QLCalendar current();
  static QLCalendar utc();
  // Nothing for a name the database does not hold.
  static std::optional<QLCalendar> withTimeZone(std::string_view name);

  std::string timeZoneName() const;

  // Midnight of the local day holding `date` (or the first instant of that day when midnight is
  // skipped). Non-finite dates come back unchanged.
  Date startOfDay(Date date) const;
  // The start of the day `days` calendar days from the local day holding `date`.
  Date addingDays(Date date, std::int64_t days) const;
  DayComponents dayComponents(Date date) const;
  // The instant of a local wall time; hour and minute beyond their range carry over.
  Date dateFromComponents(const DayComponents& day, std::int64_t hour, std::int64_t minute,
                          std::int64_t second = 0) const;

 private:
  explicit QLCalendar(const date::time_zone* zone) : zone_(zone) {}
  std::int64_t offsetAt(std::int64_t unixSeconds) const;
  std::int64_t localDay(Date date) const;  // days since 1970-01-01 on the wall clock
  Date fromWallTime(std::int64_t wallSeconds) const;
  // Owned by the database, which is never destroyed (QLCalendar.cpp); null for the device's zone.
  const date::time_zone* zone_;
};

}  // namespace zanthe
