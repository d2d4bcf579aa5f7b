#include "zones/conditions/TimeZone.hpp"

#include <cmath>
#include <ctime>

namespace zanthe {

int TimeZone::secondsFromGmt(Date date) const {
  if (fixed_) return *fixed_;
  const double unix = std::floor(date.unixTime());
  if (!std::isfinite(unix)) return 0;
  const auto seconds = static_cast<std::time_t>(unix);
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
