// QLCalendar: the Gregorian calendar in one time zone of the system's time-zone database, for
// placing times of day on local days and stepping whole calendar days.
//
//   auto paris = QLCalendar::withTimeZone("Europe/Paris").value();
//   Date midnight = paris.startOfDay(date);
//   Date yesterday = paris.addingDays(midnight, -1);  // 23 or 25 hours back across a change
//
// Local times that a daylight-saving change skips resolve to the instant the change happens;
// local times it repeats resolve to the earlier instant. Copyable and safe to share between
// threads (it only refers to the immutable database entry).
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

  // The process's time zone (UTC when the system names none it can read).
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
  const date::time_zone* zone_;  // never null; the database is never destroyed (QLCalendar.cpp)
};

}  // namespace zanthe
