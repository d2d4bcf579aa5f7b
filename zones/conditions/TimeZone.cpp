#include "zones/conditions/TimeZone.hpp"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace zanthe {

int TimeZone::secondsFromGmt(Date date) const {
  if (fixed_) return *fixed_;
  const double unix = std::floor(date.unixTime());
  if (!std::isfinite(unix)) return 0;
  // A date beyond what time_t holds cannot be cast; the C library places no date that far in a
  // year anyway, so a bound well inside the range serves.
  constexpr double kLimit = 0x1p62;
  const auto seconds = static_cast<std::time_t>(std::clamp(unix, -kLimit, kLimit));
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return 0;
  return static_cast<int>(local.tm_gmtoff);
}

int TimeZone::hourMinute(Date date) const {
  const double local = std::floor(date.unixTime()) + secondsFromGmt(date);
  if (!std::isfinite(local)) return 0;
  auto secondsOfDay = static_cast<long long>(std::fmod(local, 86400.0));
  if (secondsOfDay < 0) secondsOfDay += 86400;
  const auto minutes = secondsOfDay / 60;
  return static_cast<int>(minutes / 60 * 100 + minutes % 60);
}

}  // namespace zanthe
