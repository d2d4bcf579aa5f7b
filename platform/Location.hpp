// Location values as the platform's location services report them: a coordinate, a fix with its
// accuracies, course, speed and time, a compass heading, and a beacon's proximity.
//
//   Location fix{.coordinate = {50.0, 10.0}, .horizontalAccuracy = 65, .timestamp = clock.now()};
//   double metres = fix.distanceFrom(other);
//
// Markers: a negative horizontal or vertical accuracy means that coordinate or altitude is
// invalid; course, speed and their accuracies are -1 when the platform has no value. A heading's
// accuracy is negative when the heading is invalid; its trueHeading is negative when unknown.
#pragma once

#include <optional>
#include <string_view>

#include "platform/Date.hpp"

namespace zanthe {

// Desired accuracies, in metres; the two negative ones ask for the best the device can do.
inline constexpr double kLocationAccuracyBestForNavigation = -2;
inline constexpr double kLocationAccuracyBest = -1;
inline constexpr double kLocationAccuracyNearestTenMeters = 10;
inline constexpr double kLocationAccuracyHundredMeters = 100;
inline constexpr double kLocationAccuracyKilometer = 1000;
inline constexpr double kLocationAccuracyThreeKilometers = 3000;

// Mean earth radius used by `distanceFrom`, in metres.
inline constexpr double kLocationEarthRadiusMeters = 6371008.8;

struct LocationCoordinate2D {
  double latitude = 0;   // degrees, -90 to 90
  double longitude = 0;  // degrees, -180 to 180

  // Finite and within the ranges above.
  bool isValid() const;

  bool operator==(const LocationCoordinate2D&) const = default;
};

// The coordinate the platform reports when it has none.
inline constexpr LocationCoordinate2D kLocationCoordinate2DInvalid{-180.0, -180.0};

struct Location {
  LocationCoordinate2D coordinate;
  double altitude = 0;            // metres above sea level
  double horizontalAccuracy = 0;  // metres; negative: coordinate invalid
  double verticalAccuracy = -1;   // metres; negative: altitude invalid
  double course = -1;             // degrees from true north; -1: unknown
  double speed = -1;              // metres per second; -1: unknown
  double courseAccuracy = -1;     // degrees; -1: unknown
  double speedAccuracy = -1;      // metres per second; -1: unknown
  Date timestamp;
  std::optional<int> floor;  // the building floor the fix was taken on, when the platform knows it

  // Great-circle distance between the two coordinates on a sphere of kLocationEarthRadiusMeters,
  // in metres; altitude is ignored. NaN when either coordinate is not finite.
  double distanceFrom(const Location& other) const;

  bool operator==(const Location&) const = default;
};

struct Heading {
  double magneticHeading = 0;   // degrees from magnetic north, 0 to 359.9
  double trueHeading = -1;      // degrees from true north; negative: unknown
  double headingAccuracy = -1;  // degrees; negative: invalid
  Date timestamp;

  bool operator==(const Heading&) const = default;
};

// How near a ranged beacon is. Raw values are the platform's.
enum class Proximity { unknown = 0, immediate = 1, near = 2, far = 3 };

// "unknown", "immediate", "near" or "far".
std::string_view toString(Proximity proximity);

}  // namespace zanthe
