// QLGeometry: the abstract base of the older layer's shapes — QLPoint, QLCircle, QLBoundingBox and
// the vertex-list shapes QLPolygon and QLLineString (both QLPolygonal). Fences of a rule set carry
// one; the fence collection measures them against the device and each other.
//
//   QLCircle device(QLPoint(10.0, 50.0), 30.0);  // longitude first
//   bool hit = device.intersects(fencePolygon);
//
// The set of kinds is closed (a sealed hierarchy told apart by `kind()`), so each generic
// operation reaches the specific one of the argument's kind. Distances are metres on a sphere of
// QLEarthRadiusInMeters and may be negative (inside a circle). A shape may be changed in place
// (translated, given vertices); derived values (bounding box, centroid) are recomputed at once, so
// concurrent reads of an unchanged shape are safe. A shape must not change while another thread
// measures it.
#pragma once

#include <memory>
#include <string>

#include "legacy/rules/objects/QLObject.hpp"

namespace zanthe {

class QLBoundingBox;
class QLCircle;
class QLPoint;
class QLPolygonal;

enum class QLGeometryKind { point, circle, box, polygonal };

class QLGeometry : public QLObject {
 public:
  virtual ~QLGeometry() = default;

  virtual QLGeometryKind kind() const = 0;

  // Whether the shapes touch or overlap; a touching outline answers true.
  bool intersects(const QLGeometry& other) const;
  // Whether the receiver lies wholly within `other`. Only a circle answers; every other receiver
  // answers false.
  bool isEnclosedBy(const QLGeometry& other) const;
  double distanceTo(const QLGeometry& other) const;

  virtual QLBoundingBox boundingBox() const = 0;
  virtual QLPoint centroid() const = 0;
  // Moves the shape `distance` metres along the initial bearing `bearingDegrees`.
  virtual void translateWithBearing(double bearingDegrees, double distance) = 0;
  virtual std::unique_ptr<QLGeometry> deepCopy() const = 0;
  virtual std::string description() const = 0;
  // A GeoJSON Feature text: the shape as its geometry ([longitude, latitude] positions; a circle
  // as its centre Point with a "radius" property in metres, a box as its closed corner ring) and
  // the zone's name and identifier as the properties "zoneName" and "zoneId".
  std::string geoJSONWithZoneName(const std::string& zoneName, const std::string& zoneID) const;

  virtual double distanceToPoint(const QLPoint& point) const = 0;
  virtual double distanceToCircle(const QLCircle& circle) const = 0;
  virtual double distanceToBox(const QLBoundingBox& box) const = 0;
  virtual double distanceToPolygonal(const QLPolygonal& polygonal) const = 0;

  virtual bool intersectsPoint(const QLPoint& point) const = 0;
  virtual bool intersectsCircle(const QLCircle& circle) const = 0;
  virtual bool intersectsBox(const QLBoundingBox& box) const = 0;
  virtual bool intersectsPolygonal(const QLPolygonal& polygonal) const = 0;

 protected:
  QLGeometry() = default;
  QLGeometry(const QLGeometry&) = default;
  QLGeometry& operator=(const QLGeometry&) = default;
};

// Whether the bounding boxes of the two shapes meet: a cheap test without an edge walk.
bool QLBoundingBoxesIntersect(const QLGeometry& a, const QLGeometry& b);

}  // namespace zanthe
