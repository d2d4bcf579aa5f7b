/*
 * Holds the vertices and the frame worked out from them in one immutable ring that copies share.
 * Measurements read that ring, and moving a polygon builds a new one.
 */
#include "geometry/Polygon.hpp"

#include "geometry/BoundingBox.hpp"
#include "geometry/GeoLine.hpp"
#include "geometry/internal/RingFrame.hpp"

namespace zanthe {

struct Polygon::Ring {
  // `frame` reads the member `points`, as `vertices` has been moved from; `points` must therefore
  // stay declared before `frame`.
  explicit Ring(std::vector<GeoPoint> vertices)
      : points(std::move(vertices)), frame(points, /*closed=*/true) {}
  std::vector<GeoPoint> points;
  internal::RingFrame frame;
};

Polygon::Polygon(std::vector<GeoPoint> points)
    : ring_(std::make_shared<const Ring>(std::move(points))) {}

// The span, like the pointer from frame(), stays valid only while some copy of this polygon keeps
// the ring alive.
std::span<const GeoPoint> Polygon::points() const {
  return ring_->points;
}

const internal::RingFrame* Polygon::frame() const {
  return &ring_->frame;
}

GeoPoint Polygon::centre() const {
  double longitudes = 0;
  double latitudes = 0;
  for (const auto& point : ring_->points) {
    longitudes += point.longitude();
    latitudes += point.latitude();
  }
  const auto count = static_cast<double>(ring_->points.size());
  return GeoPoint(longitudes / count, latitudes / count);
}

double Polygon::smallestCrossSectionalDistance() const {
  double best = kNoDistance;
  // Fetched once, because edges() builds a new list at every call.
  const auto ring = edges();
  for (const auto& point : ring_->points) {
    for (const auto& edge : ring) {
      const double d = edge.distanceTo(point);
      // The epsilon test drops the edges that meet at this vertex, which lie at about 0. With
      // fewer than two vertices there are no edges and kNoDistance remains.
      if (d > kGeometryEpsilon && d < best) best = d;
    }
  }
  return best;
}

BoundingBox Polygon::boundingBox() const {
  if (ring_->points.empty()) return BoundingBox::empty();
  const auto& f = ring_->frame;
  return BoundingBox(GeoPoint(f.east, f.north), GeoPoint(f.west, f.south));
}

Polygon Polygon::translate(double distance, double bearingDegree) const {
  std::vector<GeoPoint> moved;
  moved.reserve(ring_->points.size());
  for (const auto& point : ring_->points) moved.push_back(point.translate(distance, bearingDegree));
  // The constructor works out a fresh frame for the moved vertices.
  return Polygon(std::move(moved));
}

std::string Polygon::description() const {
  std::string text = "Polygon(points:[";
  for (std::size_t i = 0; i < ring_->points.size(); ++i) {
    if (i > 0) text += ", ";
    text += ring_->points[i].description();
  }
  return text + "])";
}

}  // namespace zanthe
