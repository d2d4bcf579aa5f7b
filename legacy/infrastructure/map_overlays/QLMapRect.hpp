// Map rectangles for the debugging overlays of zones: the older layer's names of the platform's
// map values (platform/MapGeometry.hpp: points, sizes and rectangles of the flat, spherical
// Mercator map, coordinate regions), and the two rectangle computations overlays build their
// bounding rectangles from.
//
//   QLMapRect r = QLMapRectForCoordinateRegion({{50.0, 8.0}, {0.1, 0.2}});
//   QLMapRect both = QLBoundingMapRect(r, other);
//
// Map points: the world is kQLMapSizeWorld units wide and high, x growing east from the 180th
// meridian west, y growing south from the top of the projection. Nothing is clamped: latitudes
// beyond ±90 or a region over the 180th meridian give what the formulas give, and a negative span
// gives a negative size. Pure functions.
#pragma once

#include "platform/MapGeometry.hpp"

namespace zanthe {

// The older layer's names of the platform's map values.
inline constexpr double kQLMapSizeWorld = kMapSizeWorld;
using QLMapPoint = MapPoint;
using QLMapSize = MapSize;
using QLMapRect = MapRect;
using QLCoordinateSpan = CoordinateSpan;
using QLCoordinateRegion = CoordinateRegion;

inline QLMapPoint QLMapPointForCoordinate(const LocationCoordinate2D& coordinate) {
  return MapPointForCoordinate(coordinate);
}

// The smallest rectangle that covers both; neither is treated as empty.
QLMapRect QLBoundingMapRect(const QLMapRect& a, const QLMapRect& b);

// From the map point of the north-west corner to that of the south-east corner.
QLMapRect QLMapRectForCoordinateRegion(const QLCoordinateRegion& region);

}  // namespace zanthe
