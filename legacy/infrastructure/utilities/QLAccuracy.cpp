#include "legacy/infrastructure/utilities/QLAccuracy.hpp"

#include "platform/Location.hpp"

namespace zanthe {

std::array<double, 6> QLAccuracyConstants() {
  return {kLocationAccuracyBestForNavigation, kLocationAccuracyBest,
          kLocationAccuracyNearestTenMeters,  kLocationAccuracyHundredMeters,
          kLocationAccuracyKilometer,         kLocationAccuracyThreeKilometers};
}

std::array<std::string, 6> QLLocationShortTitles() {
  return {"Nav", "Best", "10m", "100m", "1km", "3km"};
}

std::array<std::string, 6> QLLocationLongTitles() {
  return {"Best for navigation",       "Best",
          "To the nearest ten meters", "To the nearest hundred meters",
          "To the nearest kilometer",  "To the nearest three kilometers"};
}

std::string QLMethodStringFromAccuracy(double accuracy) {
  if (accuracy <= kLocationAccuracyNearestTenMeters) return "GPS";
  if (accuracy <= kLocationAccuracyHundredMeters) return "Wifi";
  if (accuracy <= kLocationAccuracyThreeKilometers) return "Cell tower";
  return "Unknown";
}

std::size_t QLIndexOfAccuracyConstantForAccuracy(double accuracy) {
  const auto constants = QLAccuracyConstants();
  const double lowest = static_cast<float>(constants.front());
  if (accuracy < lowest) accuracy = lowest;
  for (std::size_t i = constants.size(); i-- > 0;) {
    if (static_cast<float>(constants[i]) <= accuracy) return i;
  }
  return constants.size() - 1;  // only for NaN, which no comparison matches
}

double QLAccuracyConstantForAccuracy(double accuracy) {
  return static_cast<float>(QLAccuracyConstants()[QLIndexOfAccuracyConstantForAccuracy(accuracy)]);
}

std::optional<std::string> QLTitleForLocationAccuracy(double accuracy, std::uint64_t style) {
  const auto index = QLIndexOfAccuracyConstantForAccuracy(accuracy);
  if (style == QLTitleStyleShort) return QLLocationShortTitles()[index];
  if (style == QLTitleStyleLong) return QLLocationLongTitles()[index];
  return std::nullopt;
}

double QLAccuracyMetersForQLAccuracy(double a, double b) {
  return a < b ? b : a;
}

double QLAccuracyForMetersAccuracy(double meters) {
  return meters < 0 ? 0 : meters;
}

}  // namespace zanthe
