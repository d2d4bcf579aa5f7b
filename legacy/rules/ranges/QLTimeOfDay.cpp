#include "legacy/rules/ranges/QLTimeOfDay.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace zanthe {

namespace {
int order(double a, double b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}
constexpr double kSecondsPerDay = QLTimeOfDay::kSecondsPerDay;
}  // namespace

std::shared_ptr<QLTimeOfDay> QLTimeOfDay::timeOfDayWithSecondsOfDay(double seconds) {
  const auto s = static_cast<std::uint64_t>(std::max(0.0, std::floor(seconds)));
  return timeOfDayWithHours(s / 3600, (s / 60) % 60, s % 60);
}

std::shared_ptr<QLTimeOfDay> QLTimeOfDay::timeOfDayOfDate(Date date) {
  const double unix = date.unixTime();
  return timeOfDayWithSecondsOfDay(unix - std::floor(unix / kSecondsPerDay) * kSecondsPerDay);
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

QLCalendarDate::QLCalendarDate(Date date)
    : QLCalendarDate(
          fromDayNumber(static_cast<std::int64_t>(std::floor(date.unixTime() / kSecondsPerDay)))) {}

// Days from the civil date and back (the proleptic Gregorian calendar, eras of 400 years).
std::int64_t QLCalendarDate::dayNumber() const {
  const std::int64_t y = year_ - (month_ <= 2 ? 1 : 0);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t mp = (month_ + 9) % 12;
  const std::int64_t doy = (153 * mp + 2) / 5 + day_ - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

QLCalendarDate QLCalendarDate::fromDayNumber(std::int64_t days) {
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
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
