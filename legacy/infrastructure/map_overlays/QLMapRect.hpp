// Map rectangles for the debugging overlays of zones: the flat (spherical Mercator) map's points,
// sizes and rectangles, coordinate regions, and the two rectangle computations overlays build
// their bounding rectangles from.
//
//   QLMapRect r = QLMapRectForCoordinateRegion({{50.0, 8.0}, {0.1, 0.2}});
//   QLMapRect both = QLBoundingMapRect(r, other);
//
// Map points: the world is kQLMapSizeWorld units wide and high, x growing east from the 180th
// meridian west, y growing south from the top of the projection. Nothing is clamped: latitudes
// beyond ±90 or a region over the 180th meridian give what the formulas give, and a negative span
// gives a negative size. Pure functions.
#pragma once

#include "platform/Location.hpp"

namespace zanthe {

// 2^28 map points: the width of the whole map.
inline constexpr double kQLMapSizeWorld = 268435456.0;

struct QLMapPoint {
  double x = 0;
  double y = 0;
  bool operator==(const QLMapPoint&) const = default;
};

struct QLMapSize {
  double width = 0;
  double height = 0;
  bool operator==(const QLMapSize&) const = default;
};

struct QLMapRect {
  QLMapPoint origin;
  QLMapSize size;
  bool operator==(const QLMapRect&) const = default;
};

// Centre and span in degrees.
struct QLCoordinateSpan {
  double latitudeDelta = 0;
  double longitudeDelta = 0;
};

struct QLCoordinateRegion {
  LocationCoordinate2D center;
  QLCoordinateSpan span;
};

QLMapPoint QLMapPointForCoordinate(const LocationCoordinate2D& coordinate);

// The smallest rectangle that covers both; neither is treated as empty.
QLMapRect QLBoundingMapRect(const QLMapRect& a, const QLMapRect& b);

// From the map point of the north-west corner to that of the south-east corner.
QLMapRect QLMapRectForCoordinateRegion(const QLCoordinateRegion& region);

}  // namespace zanthe
