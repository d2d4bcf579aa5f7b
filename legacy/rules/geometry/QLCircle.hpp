// QLCircle: a centre and a radius in metres; the device's accuracy circle and circular fences.
//
//   QLCircle fix(QLPoint(10.0, 50.0), 25.0);
//   bool inside = fix.isEnclosedBy(fencePolygon);
//
// The only shape that answers enclosure. Distances to a circle are signed: negative inside it.
#pragma once

#include <array>
#include <cstddef>

#include "legacy/rules/geometry/QLBoundingBox.hpp"
#include "legacy/rules/geometry/QLPoint.hpp"

namespace zanthe {

class QLPolygon;

class QLCircle final : public QLGeometry {
 public:
  static constexpr std::array<std::string_view, 2> kProperties{"center", "radius"};

  QLCircle(const QLPoint& center, double radius);
  static QLCircle circleWithCenter(const QLPoint& center, double radius) {
    return QLCircle(center, radius);
  }

  QLGeometryKind kind() const override { return QLGeometryKind::circle; }

  const QLPoint& center() const { return center_; }
  double radius() const { return radius_; }

  bool isEqualToCircle(const QLCircle& other) const {
    return center_.isEqualToPoint(other.center_) && radius_ == other.radius_;
  }
  bool operator==(const QLCircle& other) const { return isEqualToCircle(other); }
  std::size_t hash() const;

  // Latitudes ± radius; longitudes ± radius over the cosine of the centre's latitude (the whole
  // range of longitudes when that reaches a pole).
  QLBoundingBox boundingBox() const override { return boundingBox_; }
  QLPoint centroid() const override { return center_; }
  void translateWithBearing(double bearingDegrees, double distance) override;
  std::unique_ptr<QLGeometry> deepCopy() const override;
  std::string description() const override;

  double distanceToPoint(const QLPoint& point) const override;
  double distanceToCircle(const QLCircle& circle) const override;
  double distanceToBox(const QLBoundingBox& box) const override;
  double distanceToPolygonal(const QLPolygonal& polygonal) const override;

  bool intersectsPoint(const QLPoint& point) const override;
  bool intersectsCircle(const QLCircle& circle) const override;
  bool intersectsBox(const QLBoundingBox& box) const override;
  bool intersectsPolygonal(const QLPolygonal& polygonal) const override;

  // A circle of radius 0 (within kQLEpsilon) on the point.
  bool isEnclosedByPoint(const QLPoint& point) const;
  bool isEnclosedByCircle(const QLCircle& circle) const;
  // The centre in the box and every edge of the box farther than the radius.
  bool isEnclosedByBox(const QLBoundingBox& box) const;
  // The centre inside the polygon and no edge within the radius.
  bool isEnclosedByPolygon(const QLPolygonal& polygon) const;
  // Some vertex of the polygonal within the radius of the centre.
  bool containsAnyVertexOf(const QLPolygonal& polygonal) const;
  // Some edge of the polygonal comes within the radius of the centre (inclusive); false for a
  // polygonal without edges.
  bool intersectsPolygonalEdges(const QLPolygonal& polygonal) const;

 private:
  void updateBoundingBox();

  QLPoint center_;
  double radius_;
  QLBoundingBox boundingBox_;
};

}  // namespace zanthe
