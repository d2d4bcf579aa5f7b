#include "legacy/infrastructure/map_overlays/QLMapRect.hpp"

#include <algorithm>

namespace zanthe {

QLMapRect QLBoundingMapRect(const QLMapRect& a, const QLMapRect& b) {
  const double x = std::min(a.origin.x, b.origin.x);
  const double y = std::min(a.origin.y, b.origin.y);
  const double right = std::max(a.origin.x + a.size.width, b.origin.x + b.size.width);
  const double bottom = std::max(a.origin.y + a.size.height, b.origin.y + b.size.height);
  return {{x, y}, {right - x, bottom - y}};
}

QLMapRect QLMapRectForCoordinateRegion(const QLCoordinateRegion& region) {
  const LocationCoordinate2D northWest{region.center.latitude + region.span.latitudeDelta / 2,
                                       region.center.longitude - region.span.longitudeDelta / 2};
  const LocationCoordinate2D southEast{region.center.latitude - region.span.latitudeDelta / 2,
                                       region.center.longitude + region.span.longitudeDelta / 2};
  const auto p1 = QLMapPointForCoordinate(northWest);
  const auto p2 = QLMapPointForCoordinate(southEast);
  return {{p1.x, p1.y}, {p2.x - p1.x, p2.y - p1.y}};
}

}  // namespace zanthe
