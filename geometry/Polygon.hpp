// Polygon: an area fence, a ring of vertices in degrees of longitude and latitude.
//
//   Polygon square({GeoPoint(0, 0), GeoPoint(0, 1), GeoPoint(1, 1), GeoPoint(1, 0)});
//   square.centre();  // GeoPoint(0.5, 0.5)
//
// The vertices are kept exactly as given (no closing, de-duplication or reordering; any count,
// none included); the ring is closed implicitly by the last edge. A polygon without vertices has
// an empty bounding box and intersects nothing. The vertices and what is worked out from them once
// are shared between copies, so copying a polygon copies no vertex.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "geometry/GeoPoint.hpp"
#include "geometry/Polygonal.hpp"

namespace zanthe {

class Polygon final : public Polygonal {
 public:
  explicit Polygon(std::vector<GeoPoint> points);
  Polygon(const Polygon&) = default;
  Polygon& operator=(const Polygon&) = default;

  std::span<const GeoPoint> points() const override;
  bool isEnclosedArea() const override { return true; }

  // The plain mean of the vertices' degrees (NaN for no vertices).
  GeoPoint centre() const;
  // The shortest distance from a vertex to an edge that does not touch it; kNoDistance when there
  // is none. Visits every vertex against every edge.
  double smallestCrossSectionalDistance() const;
  // The extremes of the raw degrees; BoundingBox::empty() for no vertices.
  BoundingBox boundingBox() const override;
  // Every vertex moved along its own great circle.
  Polygon translate(double distance, double bearingDegree) const;

  // {"type": "Polygon", "coordinates": [ring, holes...]}: the first ring's positions, less a
  // closing one equal to the first; holes are ignored, "type" is not read. The ring is written
  // closed; a polygon without vertices writes an empty ring.
  static Polygon decode(const json::Decoder& decoder);
  json::Value encode() const override;

  // "Polygon(points:[GeoPoint(...), GeoPoint(...)])".
  std::string description() const override;

  const internal::RingFrame* frame() const override;

 private:
  struct Ring;

  std::shared_ptr<const Ring> ring_;  // never null
};

}  // namespace zanthe
