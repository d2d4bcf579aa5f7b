// GeoCircle: a centre and a radius in metres — a circular fence, the accuracy circle of a fix,
// and the area in which a page of zones is valid. The only shape that answers enclosure.
//
//   GeoCircle fix(GeoPoint(10, 50), 65);
//   bool inside = fix.isEnclosedBy(fence);
//
// The radius is not validated: 0 is allowed, and a negative radius (the accuracy of an invalid
// fix) enters the distance and intersection formulas unchanged; such a circle, or one whose radius
// is not a number, is enclosed by nothing.
#pragma once

#include <cstddef>
#include <string>

#include "platform/json/Decoder.hpp"
#include "platform/json/Encoder.hpp"

#include "geometry/GeoPoint.hpp"

namespace zanthe {

class GeoCircle {
 public:
  GeoCircle(const GeoPoint& centre, double radius) : centre_(centre), radius_(radius) {}

  const GeoPoint& centre() const { return centre_; }
  double radius() const { return radius_; }

  // The diameter.
  double smallestCrossSectionalDistance() const { return radius_ * 2.0; }
  // From the centre moved by the radius north, east, south and west (longitudes not wrapped).
  BoundingBox boundingBox() const;

  // max(d − radius, 0), d the centre's distance to the other shape (to a polygonal shape: to its
  // nearest edge, also from inside).
  double distanceTo(const GeoPoint& point) const;
  double distanceTo(const GeoCircle& other) const;
  double distanceTo(const Polygonal& shape) const;
  double distanceTo(const Geometry& geometry) const;

  // A point at exactly the radius intersects.
  bool intersects(const GeoPoint& point) const;
  // Strict: circles that only touch do not intersect.
  bool intersects(const GeoCircle& other) const;
  bool intersects(const Polygonal& shape) const;
  bool intersects(const Geometry& geometry) const;

  // Only a circle of radius exactly 0 at the point.
  bool isEnclosedBy(const GeoPoint& point) const;
  // dist(centres) + radius ≤ other radius: a circle touching from inside is enclosed.
  bool isEnclosedBy(const GeoCircle& other) const;
  // The centre is in the half-open box and every edge lies strictly further than the radius.
  bool isEnclosedBy(const BoundingBox& box) const;
  // The centre is held by the shape, and no vertex and no edge comes within the radius.
  bool isEnclosedBy(const Polygonal& shape) const;
  bool isEnclosedBy(const Geometry& geometry) const;

  GeoCircle translate(double distance, double bearingDegree) const {
    return GeoCircle(centre_.translate(distance, bearingDegree), radius_);
  }

  // {"type": "Circle", "coordinates": [longitude, latitude], "radius": metres}; "type" is not
  // read.
  static GeoCircle decode(const json::Decoder& decoder);
  json::Value encode() const;

  std::size_t hashValue() const;
  // "GeoCircle(centre:GeoPoint(...), radius:100.0)".
  std::string description() const;

  bool operator==(const GeoCircle& other) const {
    return centre_ == other.centre_ && radius_ == other.radius_;
  }

 private:
  // A radius that is negative or not a number describes no area that anything could enclose.
  bool hasEnclosableRadius() const { return radius_ >= 0; }

  GeoPoint centre_;
  double radius_;
};

}  // namespace zanthe

template <>
struct std::hash<zanthe::GeoCircle> {
  std::size_t operator()(const zanthe::GeoCircle& c) const noexcept { return c.hashValue(); }
};
