/*
 * Converts between plain numbers and calendar fields: seconds to a time of day, and day counts to
 * day, month and year and back. Each value type compares through one number, seconds past midnight
 * or days since 1970-01-01, so fields that spell the same value differently are equal. Doubles are
 * checked for NaN and limited before they become integers, and the day arithmetic relies on those
 * limits.
 */
#include "legacy/rules/ranges/QLTimeOfDay.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/LocalTime.hpp"

namespace zanthe {

namespace {
// NaN is neither less nor greater, so it compares as 0 with everything.
int order(double a, double b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}
constexpr double kSecondsPerDay = QLTimeOfDay::kSecondsPerDay;
}  // namespace

std::shared_ptr<QLTimeOfDay> QLTimeOfDay::timeOfDayWithSecondsOfDay(double seconds) {
  // Clamped to one day, so a value read from outside cannot overflow the conversion; NaN (which
  // std::clamp passes through) would make it undefined.
  if (std::isnan(seconds)) seconds = 0;
  const auto s = static_cast<std::uint64_t>(std::clamp(std::floor(seconds), 0.0, kSecondsPerDay));
  // The hour is not wrapped: 3661.9 becomes 01:01:01, while the upper limit 86400 becomes
  // 24:00:00, which stays distinct from 00:00:00.
  return timeOfDayWithHours(s / 3600, (s / 60) % 60, s % 60);
}

std::shared_ptr<QLTimeOfDay> QLTimeOfDay::timeOfDayOfDate(Date date) {
  if (!std::isfinite(date.unixTime())) return timeOfDayWithHours(0);
  const auto day = static_cast<std::int64_t>(kSecondsPerDay);
  std::int64_t seconds = LocalTime::wallTimeOfDate(date) % day;
  // The remainder takes the sign of the dividend, so wall times before 1970 need a day added:
  // -3600 becomes 82800, which is 23:00:00.
  if (seconds < 0) seconds += day;
  return timeOfDayWithSecondsOfDay(static_cast<double>(seconds));
}

bool QLTimeOfDay::isEqual(const QLObject& other) const {
  const auto* t = dynamic_cast<const QLTimeOfDay*>(&other);
  return t != nullptr && isEqualToTimeOfDay(*t);
}

int QLTimeOfDay::compare(const QLPComparableValue& other) const {
  return order(doubleValue(), other.doubleValue());
}

std::string QLTimeOfDay::description() const {
  return fmt::format("{:02}:{:02}:{:02}", hour_, minute_, second_);
}

namespace {
// Days within ±2^40 (about three billion years) keep the calendar arithmetic within 64 bits.
constexpr double kLargestDayNumber = 1099511627776.0;
std::int64_t dayNumberOf(double days) {
  if (std::isnan(days)) return 0;
  return static_cast<std::int64_t>(
      std::clamp(std::floor(days), -kLargestDayNumber, kLargestDayNumber));
}
}  // namespace

QLCalendarDate::QLCalendarDate(Date date)
    : QLCalendarDate(fromDayNumber(dayNumberOf(date.unixTime() / kSecondsPerDay))) {}

QLCalendarDate QLCalendarDate::fromDays(double days) {
  return fromDayNumber(dayNumberOf(days));
}

// Days from the civil date and back (the proleptic Gregorian calendar, eras of 400 years).
std::int64_t QLCalendarDate::dayNumber() const {
  // Fields read from outside may be anything; clamped, the arithmetic stays within 64 bits.
  const std::int64_t month = std::clamp<std::int64_t>(month_, 1, 12);
  // The day is not limited to the length of its month, so an excess carries over: 31 February 2027
  // gets the same number as 3 March 2027.
  const std::int64_t day = std::clamp<std::int64_t>(day_, -(1LL << 40), 1LL << 40);
  const std::int64_t year = std::clamp<std::int64_t>(year_, -(1LL << 31), 1LL << 31);
  // Years run from March, which puts the leap day last. 1 January 1970 has y 1969, era 4, yoe 369
  // and doy 306, so 584388 + 135080 - 719468 gives 0.
  const std::int64_t y = year - (month <= 2 ? 1 : 0);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t mp = (month + 9) % 12;
  const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

QLCalendarDate QLCalendarDate::fromDayNumber(std::int64_t days) {
  const std::int64_t z = days + 719468;
  // Subtracting 146096 first makes the division round down for negative z, which keeps doe within
  // 0 to 146096.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // Day -1 gives doe 135079, yoe 369, doy 305 and mp 9, hence 1969-12-31.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
  return QLCalendarDate(d, m, yoe + era * 400 + (m <= 2 ? 1 : 0));
}

Date QLCalendarDate::date() const {
  return Date::fromUnixTime(static_cast<double>(dayNumber()) * kSecondsPerDay);
}

bool QLCalendarDate::isEqual(const QLObject& other) const {
  const auto* d = dynamic_cast<const QLCalendarDate*>(&other);
  return d != nullptr && isEqualToDate(*d);
}

int QLCalendarDate::compare(const QLPComparableValue& other) const {
  return order(doubleValue(), other.doubleValue());
}

std::string QLCalendarDate::description() const {
  return fmt::format("{:04}-{:02}-{:02}", year_, month_, day_);
}

}  // namespace zanthe
