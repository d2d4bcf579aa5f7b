// Names and snapping of location accuracies (metres): the six accuracy constants of the location
// service, their short and long titles, and the positioning method an accuracy suggests.
//
//   QLTitleForLocationAccuracy(50, QLTitleStyleShort);  // "10m": snapped down to a constant
//   QLMethodStringFromAccuracy(10.5);                   // "Wifi"
//
// Pure functions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace zanthe {

inline constexpr std::uint64_t QLTitleStyleShort = 0;
inline constexpr std::uint64_t QLTitleStyleLong = 1;

// Best for navigation, best, ten metres, hundred metres, kilometre, three kilometres; the first
// two are negative markers.
std::array<double, 6> QLAccuracyConstants();
std::array<std::string, 6> QLLocationShortTitles();
std::array<std::string, 6> QLLocationLongTitles();

// "GPS" up to ten metres, "Wifi" up to a hundred, "Cell tower" up to three kilometres (each bound
// inclusive), else "Unknown".
std::string QLMethodStringFromAccuracy(double accuracy);

// The index of the largest constant not above the accuracy (compared in single precision); an
// accuracy below the first constant gives 0.
std::size_t QLIndexOfAccuracyConstantForAccuracy(double accuracy);
// The constant at that index, read in single precision.
double QLAccuracyConstantForAccuracy(double accuracy);
// The title of that index; nothing for a style other than short or long.
std::optional<std::string> QLTitleForLocationAccuracy(double accuracy, std::uint64_t style);

// The larger of the two; the first when it is not smaller.
double QLAccuracyMetersForQLAccuracy(double a, double b);
// 0 for a negative value, else the value.
double QLAccuracyForMetersAccuracy(double meters);

}  // namespace zanthe
