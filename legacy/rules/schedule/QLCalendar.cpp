#include "legacy/rules/schedule/QLCalendar.hpp"

#include <date/tz.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>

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

// A zone reads its file on first use, through the library's own static strings, which are
// destroyed at exit as well: read now, while the process runs.
const date::time_zone* loaded(const date::time_zone* zone) {
  if (zone != nullptr) (void)zone->get_info(std::chrono::system_clock::now());
  return zone;
}

// The library's time-zone database is destroyed with the process's static objects, while queue
// threads may still read its zones after main returns. So zones are looked up through a cache made
// once and never destroyed, and a handler that runs before the database's destructor takes the
// database out of the library's list: the database is never destroyed either, and no lookup
// reaches the library after that (the cache answers, or the zone is unknown).
struct ZoneCache {
  std::mutex mutex;  // guards the members below
  std::map<std::string, const date::time_zone*, std::less<>> byName;
  const date::time_zone* current = nullptr;
  bool detached = false;
  // The database once taken out of the list; held here for as long as the process lasts.
  date::tzdb* database = nullptr;
};

ZoneCache& zoneCache() {
  static ZoneCache* const cache = [] {
    auto* made = new ZoneCache;
    try {
      // Made first, so its destructor was registered before the handler below, which runs first.
      (void)date::get_tzdb();
      made->byName.emplace("UTC", loaded(date::locate_zone("UTC")));
      made->current = loaded(date::current_zone());
    } catch (const std::exception&) {
    }
    std::atexit([] {
      auto& kept = zoneCache();
      std::lock_guard lock(kept.mutex);
      kept.detached = true;
      // The list is standard-layout with its head pointer as its one member: emptied, its
      // destructor leaves the database alone.
      static_assert(sizeof(date::tzdb_list) == sizeof(std::atomic<date::tzdb*>));
      kept.database =
          reinterpret_cast<std::atomic<date::tzdb*>*>(&date::get_tzdb_list())->exchange(nullptr);
    });
    return made;
  }();
  return *cache;
}

// Nullptr for a name the database does not know.
const date::time_zone* zoneNamed(std::string_view name) {
  auto& cache = zoneCache();
  std::lock_guard lock(cache.mutex);
  if (const auto found = cache.byName.find(name); found != cache.byName.end()) return found->second;
  if (cache.detached) return nullptr;
  const date::time_zone* zone = nullptr;
  try {
    zone = loaded(date::locate_zone(name));
  } catch (const std::exception&) {
  }
  cache.byName.emplace(std::string(name), zone);
  return zone;
}

// The zone the machine is set to, followed while the process runs; the last one once detached.
const date::time_zone* currentZone() {
  auto& cache = zoneCache();
  std::lock_guard lock(cache.mutex);
  if (!cache.detached) {
    try {
      const auto* zone = date::current_zone();
      if (zone != cache.current) cache.current = loaded(zone);
    } catch (const std::exception&) {
    }
  }
  return cache.current;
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
  if (const auto* zone = currentZone()) return QLCalendar(zone);
  return utc();
}

QLCalendar QLCalendar::utc() {
  const auto* zone = zoneNamed("UTC");
  if (zone == nullptr) throw std::runtime_error("QLCalendar: the time-zone database has no UTC");
  return QLCalendar(zone);
}

std::optional<QLCalendar> QLCalendar::withTimeZone(std::string_view name) {
  if (const auto* zone = zoneNamed(name)) return QLCalendar(zone);
  return std::nullopt;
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
