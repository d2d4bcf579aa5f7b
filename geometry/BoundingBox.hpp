// BoundingBox: a box bounded by two meridians and two parallels, given by its north-east and
// south-west corners. Every shape answers its box; the box is also a shape of its own.
//
//   BoundingBox box(GeoPoint(11, 21), GeoPoint(10, 20));  // northEast, southWest
//   box.intersects(GeoPoint(10, 20));  // true: south and west edges are inside
//
// Plain degrees throughout: no wrapping at the antimeridian, no normalised longitudes. Point tests
// are half-open (north and east edges outside) and box overlap is strict (a shared edge or corner
// is no overlap). A box built with corners the wrong way round keeps them as given, logs
// "coordinates are invalid" and holds no point.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "geometry/GeoPoint.hpp"
#include "geometry/Polygonal.hpp"

namespace zanthe {

class BoundingBox final : public Polygonal {
 public:
  // The warning logged (scope "Geometry") for corners the wrong way round or not numbers.
  static constexpr const char* kLogScope = "Geometry";
  static constexpr const char* kInvalidCoordinatesMessage = "coordinates are invalid";
  static constexpr std::string_view kNorthEastKey = "northEast";
  static constexpr std::string_view kSouthWestKey = "southWest";

  // Checks south ≤ north and west ≤ east and reports a failure; the box keeps both corners anyway.
  BoundingBox(const GeoPoint& northEast, const GeoPoint& southWest);
  BoundingBox(const BoundingBox&) = default;
  BoundingBox& operator=(const BoundingBox&) = default;

  // Builds the box without the construction check, as decoding does.
  static BoundingBox unchecked(const GeoPoint& northEast, const GeoPoint& southWest);
  // The box of no vertices: it holds no point and overlaps no box.
  static BoundingBox empty();

  const GeoPoint& northEast() const { return corners_[0]; }
  const GeoPoint& southWest() const { return corners_[2]; }
  GeoPoint southEast() const { return corners_[1]; }
  GeoPoint northWest() const { return corners_[3]; }
  double north() const { return northEast().latitude(); }
  double south() const { return southWest().latitude(); }
  double east() const { return northEast().longitude(); }
  double west() const { return southWest().longitude(); }

  // northEast, southEast, southWest, northWest.
  std::span<const GeoPoint> points() const override { return corners_; }
  bool isEnclosedArea() const override { return true; }
  BoundingBox boundingBox() const override { return *this; }
  GeoPoint centre() const;
  // The shorter of the east edge and the north edge, in metres.
  double smallestCrossSectionalDistance() const;

  // Half-open: south ≤ latitude < north and west ≤ longitude < east.
  bool intersects(const GeoPoint& point) const;
  // Strict overlap on both axes; symmetric.
  bool intersects(const BoundingBox& other) const;
  // Points and boxes by the two tests above; any other shape answers its own test with this box.
  bool intersects(const Geometry& geometry) const;
  using Polygonal::intersects;

  // Both corners moved; the result goes through the construction check again.
  BoundingBox translate(double distance, double bearingDegree) const;

  // {"northEast": point object, "southWest": point object}; decoded without the construction
  // check.
  static BoundingBox decode(const json::Decoder& decoder);
  json::Value encode() const override;

  // "BoundingBox(northEast:GeoPoint(...), southWest:GeoPoint(...))".
  std::string description() const override;

 private:
  struct Unchecked {};
  BoundingBox(const GeoPoint& northEast, const GeoPoint& southWest, Unchecked);

  std::array<GeoPoint, 4> corners_;
};

}  // namespace zanthe
