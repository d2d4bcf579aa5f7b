/*
 * Checks coordinates, measures haversine distances and names proximities.
 */
#include "platform/Location.hpp"

#include <cmath>
#include <numbers>

namespace zanthe {

bool LocationCoordinate2D::isValid() const {
  // Bounds are inclusive; kLocationCoordinate2DInvalid fails on its latitude of -180.
  return std::isfinite(latitude) && std::isfinite(longitude) && latitude >= -90 && latitude <= 90 &&
         longitude >= -180 && longitude <= 180;
}

double Location::distanceFrom(const Location& other) const {
  constexpr double kRadians = std::numbers::pi / 180.0;
  const double lat1 = coordinate.latitude * kRadians;
  const double lat2 = other.coordinate.latitude * kRadians;
  const double dLat = lat2 - lat1;
  // Needs no wrapping at the date line: from 179 to -179 gives -358 degrees, whose squared
  // half-angle sine equals that of 2 degrees.
  const double dLon = (other.coordinate.longitude - coordinate.longitude) * kRadians;
  const double s = std::sin(dLat / 2);
  const double t = std::sin(dLon / 2);
  // Clamped: rounding can push h a hair above 1 for antipodal points, and asin would give NaN.
  const double h = std::fmin(1.0, s * s + std::cos(lat1) * std::cos(lat2) * t * t);
  // Equator to pole: h is 0.5, asin gives pi/4, and the result is about 10,007.6 km.
  return 2 * kLocationEarthRadiusMeters * std::asin(std::sqrt(h));
}

std::string_view toString(Proximity proximity) {
  switch (proximity) {
    case Proximity::immediate:
      return "immediate";
    case Proximity::near:
      return "near";
    case Proximity::far:
      return "far";
    case Proximity::unknown:
      break;
  }
  return "unknown";
}

}  // namespace zanthe
