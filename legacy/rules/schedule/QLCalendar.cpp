#include "legacy/rules/schedule/QLCalendar.hpp"

#include <date/tz.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

namespace zanthe {

namespace {

using Seconds = std::chrono::duration<double>;
using SysSeconds = std::chrono::time_point<std::chrono::system_clock, std::chrono::seconds>;

// Dates far outside the calendar's years are left as they are; 100 000 years either way.
constexpr double kMaxCalendarSeconds = 3.15e12;

bool isCalendarDate(Date date) {
  return std::isfinite(date.secondsSinceReferenceDate) &&
         std::abs(date.secondsSinceReferenceDate) < kMaxCalendarSeconds;
}

SysSeconds toSys(Date date) {
  return SysSeconds(std::chrono::seconds(static_cast<std::int64_t>(std::floor(date.unixTime()))));
}

Date fromSys(SysSeconds t) {
  return Date::fromUnixTime(static_cast<double>(t.time_since_epoch().count()));
}

date::local_days localDay(const date::time_zone* zone, Date date) {
  return date::floor<date::days>(zone->to_local(toSys(date)));
}

Date fromLocal(const date::time_zone* zone, date::local_seconds local) {
  const auto info = zone->get_info(local);
  if (info.result == date::local_info::nonexistent) {
    // Skipped by a change: the change itself is the first instant at or after this wall time.
    return fromSys(info.second.begin);
  }
  return fromSys(zone->to_sys(local, date::choose::earliest));
}

}  // namespace

QLCalendar QLCalendar::current() {
  try {
    return QLCalendar(date::current_zone());
  } catch (const std::exception&) {
    return utc();
  }
}

QLCalendar QLCalendar::utc() {
  return QLCalendar(date::locate_zone("UTC"));
}

std::optional<QLCalendar> QLCalendar::withTimeZone(std::string_view name) {
  try {
    return QLCalendar(date::locate_zone(name));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string QLCalendar::timeZoneName() const {
  return std::string(zone_->name());
}

Date QLCalendar::startOfDay(Date date) const {
  if (!isCalendarDate(date)) return date;
  return fromLocal(zone_, date::local_seconds(localDay(zone_, date)));
}

Date QLCalendar::addingDays(Date date, std::int64_t days) const {
  if (!isCalendarDate(date)) return date;
  const auto clamped = std::clamp<std::int64_t>(days, -40'000'000, 40'000'000);
  return fromLocal(zone_, date::local_seconds(localDay(zone_, date) + date::days(clamped)));
}

QLCalendar::DayComponents QLCalendar::dayComponents(Date date) const {
  const date::year_month_day ymd(localDay(zone_, isCalendarDate(date) ? date : Date{}));
  return {static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
          static_cast<unsigned>(ymd.day())};
}

Date QLCalendar::dateFromComponents(const DayComponents& day, std::int64_t hour,
                                    std::int64_t minute, std::int64_t second) const {
  const auto ymd = date::year(static_cast<int>(std::clamp<std::int64_t>(day.year, -30000, 30000))) /
                   date::month(day.month) / date::day(day.day);
  const auto local = date::local_days(ymd) +
                     std::chrono::hours(std::clamp<std::int64_t>(hour, 0, 48)) +
                     std::chrono::minutes(std::clamp<std::int64_t>(minute, 0, 6000)) +
                     std::chrono::seconds(std::clamp<std::int64_t>(second, 0, 360000));
  return fromLocal(zone_, date::local_seconds(local));
}

}  // namespace zanthe
