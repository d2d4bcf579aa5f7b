/*
 * Answers distance, overlap and enclosure for a circle by reducing each question to its centre and
 * then allowing for the radius. Overloads taking a Geometry visit the held shape and pick the
 * matching overload, and polygonal shapes do their own edge work. Enclosure in an area first
 * rejects a negative or NaN radius, which the distance and overlap formulas let through.
 */
#include "geometry/GeoCircle.hpp"

#include <algorithm>

#include "geometry/BoundingBox.hpp"
#include "geometry/Geometry.hpp"
#include "geometry/Polygonal.hpp"
#include "geometry/internal/Hashing.hpp"
#include "platform/NumberText.hpp"

namespace zanthe {

BoundingBox GeoCircle::boundingBox() const {
  const double north = centre_.translate(radius_, 0).latitude();
  const double east = centre_.translate(radius_, 90).longitude();
  const double south = centre_.translate(radius_, 180).latitude();
  const double west = centre_.translate(radius_, 270).longitude();
  return BoundingBox(GeoPoint(east, north), GeoPoint(west, south));
}

// A point 40 m from the centre of a 65 m circle gives -25, raised to 0. With the difference as
// first argument, std::max passes a NaN on instead of hiding it as 0.
double GeoCircle::distanceTo(const GeoPoint& point) const {
  return std::max(centre_.distanceTo(point) - radius_, 0.0);
}

// The inner call already takes off the other radius: centres 100 m apart with radii 30 and 20 give
// 80, then 50.
double GeoCircle::distanceTo(const GeoCircle& other) const {
  return std::max(other.distanceTo(centre_) - radius_, 0.0);
}

double GeoCircle::distanceTo(const Polygonal& shape) const {
  return std::max(shape.distanceTo(centre_) - radius_, 0.0);
}

// Lines, polygons and boxes take the Polygonal overloads (a base-class conversion beats the
// conversion to Geometry), boxes the box overload of isEnclosedBy.
double GeoCircle::distanceTo(const Geometry& geometry) const {
  return std::visit([this](const auto& shape) { return distanceTo(shape); }, geometry.shape());
}

bool GeoCircle::intersects(const GeoPoint& point) const {
  return centre_.distanceTo(point) <= radius_;
}

// Centres 50 m apart with radii 30 and 20 leave exactly 0, which is no overlap.
bool GeoCircle::intersects(const GeoCircle& other) const {
  return centre_.distanceTo(other.centre_) - radius_ - other.radius_ < 0;
}

bool GeoCircle::intersects(const Polygonal& shape) const {
  return shape.intersects(*this);
}

bool GeoCircle::intersects(const Geometry& geometry) const {
  return std::visit([this](const auto& shape) { return intersects(shape); }, geometry.shape());
}

bool GeoCircle::isEnclosedBy(const GeoPoint& point) const {
  return radius_ == 0.0 && centre_ == point;
}

// Without the guard a negative radius would shrink the sum: -10 at 50 m gives 40 and would pass
// for a 45 m circle.
bool GeoCircle::isEnclosedBy(const GeoCircle& other) const {
  if (!hasEnclosableRadius()) return false;
  return centre_.distanceTo(other.centre_) + radius_ <= other.radius_;
}

bool GeoCircle::isEnclosedBy(const BoundingBox& box) const {
  if (!hasEnclosableRadius()) return false;
  // Needed before the distance, which is measured to the edges and is also positive for a circle
  // wholly outside.
  if (!box.intersects(centre_)) return false;
  const double d = box.distanceTo(*this);
  // Zero means an edge is touched or crossed, so a circle touching the box from inside is not
  // enclosed, unlike one inside another circle.
  return 0.0 < d;
}

bool GeoCircle::isEnclosedBy(const Polygonal& shape) const {
  if (!hasEnclosableRadius()) return false;
  if (!shape.intersects(centre_)) return false;
  return !shape.anyVertexWithin(centre_, radius_) && !shape.anyEdgeWithin(centre_, radius_);
}

bool GeoCircle::isEnclosedBy(const Geometry& geometry) const {
  return std::visit([this](const auto& shape) { return isEnclosedBy(shape); }, geometry.shape());
}

// Combines the same two fields that operator== compares; keep the two in step.
std::size_t GeoCircle::hashValue() const {
  std::size_t seed = 0;
  internal::hashCombine(seed, centre_);
  internal::hashCombine(seed, radius_);
  return seed;
}

std::string GeoCircle::description() const {
  return "GeoCircle(centre:" + centre_.description() + ", radius:" + internal::numberText(radius_) +
         ")";
}

}  // namespace zanthe
