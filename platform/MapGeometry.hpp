// Map geometry as the platform's map views measure it: the flat (spherical Mercator) map's points,
// sizes and rectangles, coordinate regions, and the conversions from coordinates and metres.
//
//   MapPoint p = MapPointForCoordinate({50.0, 8.0});
//   double perMetre = MapPointsPerMeterAtLatitude(50.0);
//
// Map points: the world is kMapSizeWorld units wide and high, x growing east from the 180th
// meridian west, y growing south from the top of the projection. Nothing is clamped: latitudes
// beyond ±90 give what the formulas give (infinite or NaN at and beyond the poles). Pure values
// and functions.
#pragma once

#include <limits>

#include "platform/Location.hpp"

namespace zanthe {

// 2^28 map points: the width of the whole map.
inline constexpr double kMapSizeWorld = 268435456.0;

struct MapPoint {
  double x = 0;
  double y = 0;
  bool operator==(const MapPoint&) const = default;
};

struct MapSize {
  double width = 0;
  double height = 0;
  bool operator==(const MapSize&) const = default;
};

struct MapRect {
  MapPoint origin;
  MapSize size;

  double minX() const { return origin.x; }
  double minY() const { return origin.y; }
  double maxX() const { return origin.x + size.width; }
  double maxY() const { return origin.y + size.height; }
  // The null rectangle (kMapRectNull): an overlay with nowhere to be.
  bool isNull() const {
    return origin.x == std::numeric_limits<double>::infinity() &&
           origin.y == std::numeric_limits<double>::infinity();
  }
  // Both rectangles have their edges in order and share some area or an edge; never for a null
  // rectangle.
  bool intersects(const MapRect& other) const;

  bool operator==(const MapRect&) const = default;
};

// Where nothing is: what an overlay without a position answers as its bounding rectangle.
inline constexpr MapRect kMapRectNull{
    {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()}, {0, 0}};

// Centre and span in degrees.
struct CoordinateSpan {
  double latitudeDelta = 0;
  double longitudeDelta = 0;
  bool operator==(const CoordinateSpan&) const = default;
};

struct CoordinateRegion {
  LocationCoordinate2D center;
  CoordinateSpan span;
  bool operator==(const CoordinateRegion&) const = default;
};

MapPoint MapPointForCoordinate(const LocationCoordinate2D& coordinate);

// How many map points one metre on the ground spans at `latitude` (degrees), east-west and
// north-south alike (the projection is conformal).
double MapPointsPerMeterAtLatitude(double latitude);

}  // namespace zanthe
