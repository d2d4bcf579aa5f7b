/*
 * Routes each generic question about two shapes to the operation for the argument's kind, so that
 * the receiver's virtual function and the argument's kind() together pick the formula. The static
 * casts rest on kind() naming the true class, so a shape that reported another class's kind would
 * be read as the wrong type. The remaining code writes a shape as GeoJSON text and compares
 * bounding boxes.
 */
#include "legacy/rules/geometry/QLGeometry.hpp"

#include "legacy/rules/geometry/QLCircle.hpp"
#include "legacy/rules/geometry/QLPolygonal.hpp"

#include <nlohmann/json.hpp>

namespace zanthe {

bool QLGeometry::intersects(const QLGeometry& other) const {
  switch (other.kind()) {
    case QLGeometryKind::point:
      return intersectsPoint(static_cast<const QLPoint&>(other));
    case QLGeometryKind::circle:
      return intersectsCircle(static_cast<const QLCircle&>(other));
    case QLGeometryKind::box:
      return intersectsBox(static_cast<const QLBoundingBox&>(other));
    // The polygonal case leaves the switch so that every path ends in a return. A new kind without
    // a case of its own would also land in the polygonal cast below, here and in the two functions
    // that follow.
    case QLGeometryKind::polygonal:
      break;
  }
  return intersectsPolygonal(static_cast<const QLPolygonal&>(other));
}

bool QLGeometry::isEnclosedBy(const QLGeometry& other) const {
  // Guards the downcast of the receiver: a point, box or polygon stops here with false, even when
  // it lies within `other`.
  if (kind() != QLGeometryKind::circle) return false;
  const auto& circle = static_cast<const QLCircle&>(*this);
  switch (other.kind()) {
    case QLGeometryKind::point:
      return circle.isEnclosedByPoint(static_cast<const QLPoint&>(other));
    case QLGeometryKind::circle:
      return circle.isEnclosedByCircle(static_cast<const QLCircle&>(other));
    case QLGeometryKind::box:
      return circle.isEnclosedByBox(static_cast<const QLBoundingBox&>(other));
    case QLGeometryKind::polygonal:
      break;
  }
  return circle.isEnclosedByPolygon(static_cast<const QLPolygonal&>(other));
}

double QLGeometry::distanceTo(const QLGeometry& other) const {
  switch (other.kind()) {
    case QLGeometryKind::point:
      return distanceToPoint(static_cast<const QLPoint&>(other));
    case QLGeometryKind::circle:
      return distanceToCircle(static_cast<const QLCircle&>(other));
    case QLGeometryKind::box:
      return distanceToBox(static_cast<const QLBoundingBox&>(other));
    case QLGeometryKind::polygonal:
      break;
  }
  return distanceToPolygonal(static_cast<const QLPolygonal&>(other));
}

namespace {

nlohmann::json position(const QLPoint& p) {
  return {p.longitude(), p.latitude()};
}

template <class Points>
nlohmann::json positions(const Points& points, bool closeRing) {
  nlohmann::json list = nlohmann::json::array();
  for (const QLPoint& p : points) list.push_back(position(p));
  // GeoJSON ends a polygon ring on its first position, so A, B, C is written as A, B, C, A. An
  // empty list has no front to repeat and stays empty.
  if (closeRing && !list.empty()) list.push_back(list.front());
  return list;
}

}  // namespace

std::string QLGeometry::geoJSONWithZoneName(const std::string& zoneName,
                                            const std::string& zoneID) const {
  nlohmann::json properties = {{"zoneName", zoneName}, {"zoneId", zoneID}};
  nlohmann::json geometry;
  switch (kind()) {
    case QLGeometryKind::point:
      geometry = {{"type", "Point"}, {"coordinates", position(static_cast<const QLPoint&>(*this))}};
      break;
    case QLGeometryKind::circle: {
      const auto& circle = static_cast<const QLCircle&>(*this);
      geometry = {{"type", "Point"}, {"coordinates", position(circle.center())}};
      // GeoJSON has no circle geometry, so the radius travels among the properties, beside the
      // zone's names.
      properties["radius"] = circle.radius();
      break;
    }
    case QLGeometryKind::box:
      // The extra braces around the ring matter: Polygon coordinates are a list of rings, here a
      // list of one.
      geometry = {
          {"type", "Polygon"},
          {"coordinates", {positions(static_cast<const QLBoundingBox&>(*this).vertices(), true)}}};
      break;
    case QLGeometryKind::polygonal: {
      const auto& polygonal = static_cast<const QLPolygonal&>(*this);
      if (polygonal.isClosed()) {
        geometry = {{"type", "Polygon"}, {"coordinates", {positions(polygonal.vertices(), true)}}};
      } else {
        geometry = {{"type", "LineString"},
                    {"coordinates", positions(polygonal.vertices(), false)}};
      }
      break;
    }
  }
  // dump() throws on text that is not valid UTF-8, so both zone strings must be valid UTF-8.
  return nlohmann::json{{"type", "Feature"}, {"properties", properties}, {"geometry", geometry}}
      .dump();
}

bool QLBoundingBoxesIntersect(const QLGeometry& a, const QLGeometry& b) {
  return a.boundingBox().intersectsBox(b.boundingBox());
}

}  // namespace zanthe
