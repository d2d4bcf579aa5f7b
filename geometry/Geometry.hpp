// Geometry: any one of the five shapes of the system — GeoPoint, GeoLine, Polygon, GeoCircle,
// BoundingBox — held by value, with the operations every shape answers.
//
//   Geometry fence = Polygon({GeoPoint(0, 0), GeoPoint(0, 1), GeoPoint(1, 1), GeoPoint(1, 0)});
//   bool hit = Geometry(GeoPoint(0.5, 0.5)).intersects(fence);
//
// The set of shapes is closed: a std::variant of exactly those five, so every dispatch below is
// exhaustive and an unsupported kind cannot be built. Immutable; safe to share between threads.
#pragma once

#include <cstddef>
#include <string>
#include <variant>

#include "geometry/BoundingBox.hpp"
#include "geometry/GeoCircle.hpp"
#include "geometry/GeoLine.hpp"
#include "geometry/GeoPoint.hpp"
#include "geometry/Polygon.hpp"

namespace zanthe {

class Geometry {
 public:
  using Shape = std::variant<GeoPoint, GeoLine, Polygon, GeoCircle, BoundingBox>;

  Geometry(GeoPoint point) : shape_(std::move(point)) {}
  Geometry(GeoLine line) : shape_(std::move(line)) {}
  Geometry(Polygon polygon) : shape_(std::move(polygon)) {}
  Geometry(GeoCircle circle) : shape_(std::move(circle)) {}
  Geometry(BoundingBox box) : shape_(std::move(box)) {}

  const Shape& shape() const { return shape_; }
  template <class T>
  bool is() const {
    return std::holds_alternative<T>(shape_);
  }
  template <class T>
  const T* getIf() const {
    return std::get_if<T>(&shape_);
  }
  // The line, polygon or box; nullptr for a point or a circle.
  const Polygonal* polygonal() const;

  // Whether the two shapes meet, as the receiver's kind defines it.
  bool intersects(const Geometry& other) const;
  // Whether the receiver lies within `other`. Only a circle can answer.
  // REQUIRES: the receiver is a GeoCircle; for any other shape the process stops with
  // "Unable to compute if <receiver> is enclosed by <other>".
  bool isEnclosedBy(const Geometry& other) const;
  double distanceTo(const Geometry& other) const;
  BoundingBox boundingBox() const;
  double smallestCrossSectionalDistance() const;
  GeoPoint centre() const;
  // Stable within one run: a point's or circle's own hash, the vertex hash of the other shapes.
  std::size_t hashValue() const;
  Geometry translate(double distance, double bearingDegree) const;
  std::string description() const;

  // Whether both are the same kind of shape with exactly the same vertices (and radius), compared
  // as doubles: what lets a structure built from one shape stand for the other. A NaN coordinate
  // is never identical to anything.
  bool isIdenticalTo(const Geometry& other) const;

 private:
  Shape shape_;
};

}  // namespace zanthe
