// PushArea: the circles a sync push names. For each index 0 to 9, "meanLon<i>", "meanLat<i>"
// (degrees) and "radius<i>" (metres) describe one circle, numbers in the POSIX format.
//
//   if (isPushAreaData(data))
//     for (int i = kPushAreaIndexMin; i <= kPushAreaIndexMax; ++i)
//       if (auto circle = readPushArea(data, i, warn)) ...;
//
// An index with a missing value or a radius not above 0 gives no circle, silently; a value that
// is no number, is not finite, or is out of range (longitude ±180, latitude ±90, radius above
// half a great circle) gives none with a warning passed to `warn`. Warnings quote at most 40
// characters of the offending text.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "geometry/GeoCircle.hpp"

namespace zanthe {

inline constexpr std::string_view kPushAreaMeanLonPrefix = "meanLon";
inline constexpr std::string_view kPushAreaMeanLatPrefix = "meanLat";
inline constexpr std::string_view kPushAreaRadiusPrefix = "radius";
inline constexpr int kPushAreaIndexMin = 0;
inline constexpr int kPushAreaIndexMax = 9;
// A push area wider than this covers the whole earth and is taken as a mistake.
inline constexpr double kMaximumPushAreaRadius = 20015086.796;  // half a great circle, metres

using PushAreaData = std::map<std::string, std::string>;

// Whether the data holds any key of a push area.
bool isPushAreaData(const PushAreaData& data);

std::optional<GeoCircle> readPushArea(const PushAreaData& data, int index,
                                      const std::function<void(const std::string&)>& warn);

}  // namespace zanthe
