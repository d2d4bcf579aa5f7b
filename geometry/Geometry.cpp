/*
 * Forwards most questions through std::visit to the shape held in the variant, so the receiver's
 * kind picks the method and the other geometry is passed on whole. Identity and enclosure look at
 * the kind themselves, because they treat it as part of the answer or accept just one.
 */
#include "geometry/Geometry.hpp"

#include <algorithm>

#include "geometry/internal/ProgrammingError.hpp"

namespace zanthe {

namespace {

template <class Shape>
constexpr bool kIsPolygonal = std::is_base_of_v<Polygonal, Shape>;

}  // namespace

const Polygonal* Geometry::polygonal() const {
  return std::visit(
      [](const auto& shape) -> const Polygonal* {
        // The choice has to be made at compile time, since the address of a point or circle does
        // not convert to a Polygonal pointer. The pointer returned leads into this object's
        // variant and is valid only as long as that shape.
        if constexpr (kIsPolygonal<std::decay_t<decltype(shape)>>) {
          return &shape;
        } else {
          return nullptr;
        }
      },
      shape_);
}

bool Geometry::isIdenticalTo(const Geometry& other) const {
  // Equal kinds are settled first; the unchecked dereferences of `other` below depend on it.
  if (shape_.index() != other.shape_.index()) return false;
  if (const auto* point = getIf<GeoPoint>()) return *point == *other.getIf<GeoPoint>();
  if (const auto* circle = getIf<GeoCircle>()) return *circle == *other.getIf<GeoCircle>();
  // Order counts: the same ring begun at another vertex is not identical.
  return std::ranges::equal(polygonal()->points(), other.polygonal()->points());
}

bool Geometry::intersects(const Geometry& other) const {
  return std::visit([&](const auto& shape) { return shape.intersects(other); }, shape_);
}

bool Geometry::isEnclosedBy(const Geometry& other) const {
  if (const auto* circle = getIf<GeoCircle>()) return circle->isEnclosedBy(other);
  internal::stopOnProgrammingError("Unable to compute if " + description() + " is enclosed by " +
                                   other.description());
}

double Geometry::distanceTo(const Geometry& other) const {
  return std::visit([&](const auto& shape) { return shape.distanceTo(other); }, shape_);
}

BoundingBox Geometry::boundingBox() const {
  return std::visit([](const auto& shape) { return shape.boundingBox(); }, shape_);
}

double Geometry::smallestCrossSectionalDistance() const {
  return std::visit([](const auto& shape) { return shape.smallestCrossSectionalDistance(); },
                    shape_);
}

GeoPoint Geometry::centre() const {
  return std::visit([](const auto& shape) { return shape.centre(); }, shape_);
}

std::size_t Geometry::hashValue() const {
  return std::visit([](const auto& shape) { return shape.hashValue(); }, shape_);
}

Geometry Geometry::translate(double distance, double bearingDegree) const {
  // Wrapping inside the lambda gives every alternative the one return type that std::visit
  // demands.
  return std::visit(
      [&](const auto& shape) { return Geometry(shape.translate(distance, bearingDegree)); },
      shape_);
}

std::string Geometry::description() const {
  return std::visit([](const auto& shape) { return shape.description(); }, shape_);
}

}  // namespace zanthe
