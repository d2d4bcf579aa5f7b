/*
 * Projects coordinates onto the square Mercator map, gives its local scale and tests rectangles
 * for contact.
 */
#include "platform/MapGeometry.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zanthe {

bool MapRect::intersects(const MapRect& other) const {
  if (isNull() || other.isNull()) return false;
  if (size.width < 0 || size.height < 0 || other.size.width < 0 || other.size.height < 0) {
    return false;
  }
  // Edges count: rectangles spanning x 0 to 10 and 10 to 20 meet if their y ranges do.
  return minX() <= other.maxX() && other.minX() <= maxX() && minY() <= other.maxY() &&
         other.minY() <= maxY();
}

MapPoint MapPointForCoordinate(const LocationCoordinate2D& coordinate) {
  const double x = (coordinate.longitude + 180.0) / 360.0 * kMapSizeWorld;
  const double phi = coordinate.latitude * std::numbers::pi / 180.0;
  const double mercator = std::log(std::tan(std::numbers::pi / 4.0 + phi / 2.0));
  const double y = (1.0 - mercator / std::numbers::pi) / 2.0 * kMapSizeWorld;
  return {x, y};
}

double MapPointsPerMeterAtLatitude(double latitude) {
  const double equator = 2.0 * std::numbers::pi * kLocationEarthRadiusMeters;
  // The scale grows away from the equator: at latitude 60 the cosine is 0.5, so a metre spans
  // twice as many points.
  return kMapSizeWorld / equator / std::cos(latitude * std::numbers::pi / 180.0);
}

}  // namespace zanthe
