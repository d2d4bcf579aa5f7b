#include "legacy/rules/geometry/QLGeometry.hpp"

#include "legacy/rules/geometry/QLCircle.hpp"
#include "legacy/rules/geometry/QLPolygonal.hpp"

namespace zanthe {

bool QLGeometry::intersects(const QLGeometry& other) const {
  switch (other.kind()) {
    case QLGeometryKind::point:
      return intersectsPoint(static_cast<const QLPoint&>(other));
    case QLGeometryKind::circle:
      return intersectsCircle(static_cast<const QLCircle&>(other));
    case QLGeometryKind::box:
      return intersectsBox(static_cast<const QLBoundingBox&>(other));
    case QLGeometryKind::polygonal:
      break;
  }
  return intersectsPolygonal(static_cast<const QLPolygonal&>(other));
}

bool QLGeometry::isEnclosedBy(const QLGeometry& other) const {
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

bool QLBoundingBoxesIntersect(const QLGeometry& a, const QLGeometry& b) {
  return a.boundingBox().intersectsBox(b.boundingBox());
}

}  // namespace zanthe
