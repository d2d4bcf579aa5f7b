// GeoLine: the great-circle segment from `start()` to `end()` — a fence shape, the device's
// movement between two fixes, and the edge type of every polygonal shape.
//
//   GeoLine line(GeoPoint(0, 0), GeoPoint(1, 0));
//   double metres = line.distanceTo(GeoPoint(0.5, 0.1));  // cross-track, ≈ 11119.49 m
//
// The direction matters for bearings; a degenerate line (start equal to end) is allowed and
// measures every point by its distance to that one point.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>

#include "geometry/GeoPoint.hpp"
#include "geometry/Polygonal.hpp"

namespace zanthe {

class GeoLine final : public Polygonal {
 public:
  GeoLine(const GeoPoint& start, const GeoPoint& end) : points_{start, end} {}
  GeoLine(const GeoLine&) = default;
  GeoLine& operator=(const GeoLine&) = default;

  const GeoPoint& start() const { return points_[0]; }
  const GeoPoint& end() const { return points_[1]; }

  // Start, then end.
  std::span<const GeoPoint> points() const override { return points_; }
  bool isEnclosedArea() const override { return false; }
  GeoLine reversed() const { return GeoLine(end(), start()); }

  // The angle in [0, 2π] between the line's direction and the direction from start to `point`.
  double bearingRadian(const GeoPoint& point) const;
  // Distance in metres from `point` to the great circle through the line; never negative.
  double crossTrackDistance(const GeoPoint& point) const;
  // Distance in metres from `point` to the segment: to the start for points behind it (strictly
  // between π/2 and 3π/2 off the line's direction), likewise to the end for points beyond it, and
  // the cross-track distance otherwise.
  double distanceTo(const GeoPoint& point) const;
  using Polygonal::distanceTo;

  // Where the two segments cross; ends touching within 2^-52 count. Nothing for segments on the
  // same great circle (overlapping or not) and for degenerate segments.
  std::optional<GeoPoint> intersectionPoint(const GeoLine& edge) const;

  // The box from the smaller to the larger longitude and latitude of the two ends (no care for
  // the antimeridian).
  BoundingBox boundingBox() const override;
  double smallestCrossSectionalDistance() const { return 0.0; }
  // The plain mean of the ends' degrees.
  GeoPoint centre() const;
  GeoLine translate(double distance, double bearingDegree) const;

  // {"type": "LineString", "coordinates": [[[lon, lat], [lon, lat]]]}; further positions and
  // lists are ignored, "type" is not read.
  static GeoLine decode(const json::Decoder& decoder);
  json::Value encode() const override;

  // "GeoLine(start:GeoPoint(...), end:GeoPoint(...))".
  std::string description() const override;

 private:
  std::array<GeoPoint, 2> points_;
};

}  // namespace zanthe
