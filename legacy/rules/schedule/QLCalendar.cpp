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

#include "platform/LocalTime.hpp"

namespace zanthe {

namespace {

using SysSeconds = std::chrono::time_point<std::chrono::system_clock, std::chrono::seconds>;

constexpr std::int64_t kDay = 86400;
// Dates far outside the calendar's years are left as they are; 100 000 years either way.
constexpr double kMaxCalendarSeconds = 3.15e12;

bool isCalendarDate(Date date) {
  return std::isfinite(date.secondsSinceReferenceDate) &&
         std::abs(date.secondsSinceReferenceDate) < kMaxCalendarSeconds;
}

std::int64_t unixSeconds(Date date) {
  return static_cast<std::int64_t>(std::floor(date.unixTime()));
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// A zone reads its file on first use, through the library's own static strings, which are
// destroyed at exit: read now, while the process runs.
const date::time_zone* loaded(const date::time_zone* zone) {
  if (zone != nullptr) (void)zone->get_info(std::chrono::system_clock::now());
  return zone;
}

// The library's time-zone database is destroyed with the process's static objects, while queue
// threads may still read its zones after main returns. So named zones are looked up through a
// cache made once and never destroyed, and a handler that runs before the database's destructor
// takes the database out of the library's list: the database is never destroyed either, and no
// lookup reaches the library after that (the cache answers, or the zone is unknown).
struct ZoneCache {
  std::mutex mutex;  // guards the members below
  std::map<std::string, const date::time_zone*, std::less<>> byName;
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

}  // namespace

QLCalendar QLCalendar::current() {
  return QLCalendar(nullptr);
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
  if (zone_ != nullptr) return std::string(zone_->name());
  if (const char* tz = std::getenv("TZ"); tz != nullptr && *tz != '\0') {
    return std::string(tz[0] == ':' ? tz + 1 : tz);
  }
  try {
    return std::string(date::current_zone()->name());
  } catch (const std::exception&) {
    return "UTC";
  }
}

std::int64_t QLCalendar::offsetAt(std::int64_t t) const {
  if (zone_ == nullptr)
    return LocalTime::secondsFromGmt(Date::fromUnixTime(static_cast<double>(t)));
  return zone_->get_info(SysSeconds(std::chrono::seconds(t))).offset.count();
}

std::int64_t QLCalendar::localDay(Date date) const {
  const std::int64_t t = unixSeconds(date);
  return floorDiv(t + offsetAt(t), kDay);
}

Date QLCalendar::fromWallTime(std::int64_t wallSeconds) const {
  const auto t = LocalTime::firstInstantOfWallTime(
      wallSeconds, [this](std::int64_t at) { return offsetAt(at); });
  return Date::fromUnixTime(static_cast<double>(t));
}

Date QLCalendar::startOfDay(Date date) const {
  if (!isCalendarDate(date)) return date;
  return fromWallTime(localDay(date) * kDay);
}

Date QLCalendar::addingDays(Date date, std::int64_t days) const {
  if (!isCalendarDate(date)) return date;
  const auto clamped = std::clamp<std::int64_t>(days, -40'000'000, 40'000'000);
  return fromWallTime((localDay(date) + clamped) * kDay);
}

QLCalendar::DayComponents QLCalendar::dayComponents(Date date) const {
  const date::year_month_day ymd(
      date::sys_days(date::days(localDay(isCalendarDate(date) ? date : Date{}))));
  return {static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
          static_cast<unsigned>(ymd.day())};
}

Date QLCalendar::dateFromComponents(const DayComponents& day, std::int64_t hour,
                                    std::int64_t minute, std::int64_t second) const {
  const auto ymd = date::year(static_cast<int>(std::clamp<std::int64_t>(day.year, -30000, 30000))) /
                   date::month(day.month) / date::day(day.day);
  const std::int64_t wall = date::sys_days(ymd).time_since_epoch().count() * kDay +
                            std::clamp<std::int64_t>(hour, 0, 48) * 3600 +
                            std::clamp<std::int64_t>(minute, 0, 6000) * 60 +
                            std::clamp<std::int64_t>(second, 0, 360000);
  return fromWallTime(wall);
}

}  // namespace zanthe
