#include "platform/LocalTime.hpp"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace zanthe {

namespace {

constexpr std::int64_t kDay = 86400;
// A date beyond what time_t holds cannot be cast; the C library places no date that far in a year
// anyway, so a bound well inside the range serves.
constexpr double kLimit = 0x1p62;

std::int64_t deviceOffsetAt(std::int64_t unixSeconds) {
  const auto seconds = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return 0;
  return local.tm_gmtoff;
}

std::int64_t wholeSeconds(Date date) {
  if (std::isnan(date.unixTime())) return 0;
  return static_cast<std::int64_t>(std::clamp(std::floor(date.unixTime()), -kLimit, kLimit));
}

}  // namespace

int LocalTime::secondsFromGmt(Date date) {
  if (!std::isfinite(date.unixTime())) return 0;
  return static_cast<int>(deviceOffsetAt(wholeSeconds(date)));
}

std::int64_t LocalTime::wallTimeOfDate(Date date) {
  const std::int64_t t = wholeSeconds(date);
  return t + deviceOffsetAt(t);
}

std::int64_t LocalTime::firstInstantOfWallTime(std::int64_t wallSeconds, const OffsetAt& offsetAt) {
  const OffsetAt& offset = offsetAt ? offsetAt : OffsetAt(deviceOffsetAt);
  const std::int64_t before = wallSeconds - offset(wallSeconds - kDay);
  const std::int64_t after = wallSeconds - offset(wallSeconds + kDay);
  const auto shows = [&](std::int64_t t) { return t + offset(t) == wallSeconds; };
  const bool beforeHolds = shows(before), afterHolds = shows(after);
  if (beforeHolds && afterHolds) return std::min(before, after);
  if (beforeHolds) return before;
  if (afterHolds) return after;
  // Skipped: the first second whose offset differs from the one in force before the gap.
  std::int64_t lo = std::min(before, after), hi = std::max(before, after);
  if (lo == hi) return lo;
  const std::int64_t first = offset(lo);
  while (hi - lo > 1) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    (offset(mid) == first ? lo : hi) = mid;
  }
  return hi;
}

std::int64_t LocalTime::nextOffsetChange(std::int64_t from, std::int64_t until) {
  constexpr std::int64_t kStep = 6 * 3600;
  const std::int64_t offset = deviceOffsetAt(from);
  for (std::int64_t lo = from; lo < until;) {
    const std::int64_t hi = until - lo > kStep ? lo + kStep : until;
    if (deviceOffsetAt(hi) != offset) {
      std::int64_t a = lo, b = hi;  // offset holds at a, not at b
      while (b - a > 1) {
        const std::int64_t mid = a + (b - a) / 2;
        (deviceOffsetAt(mid) == offset ? a : b) = mid;
      }
      return b;
    }
    lo = hi;
  }
  return until;
}

Date LocalTime::dateOfWallTime(std::int64_t wallSeconds) {
  return Date::fromUnixTime(static_cast<double>(firstInstantOfWallTime(wallSeconds, nullptr)));
}

}  // namespace zanthe
