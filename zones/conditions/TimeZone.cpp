#include "zones/conditions/TimeZone.hpp"

#include <cmath>

#include "platform/LocalTime.hpp"

namespace zanthe {

int TimeZone::secondsFromGmt(Date date) const {
  if (fixed_) return *fixed_;
  return LocalTime::secondsFromGmt(date);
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
