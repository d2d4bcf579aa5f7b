#include "legacy/rules/geometry/internal/QLCapIndex.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "legacy/rules/geometry/QLCircle.hpp"
#include "legacy/rules/geometry/QLGeometryFunctions.hpp"

namespace zanthe::internal {

namespace {

// Caps wider than this, or shapes near a pole or spread over many degrees of longitude, are not
// bounded: there the degree plane (box and polygon containment) and the sphere part too far.
constexpr double kLargestBoundedRadius = 100000;  // metres
constexpr double kPolarLatitude = 80;
constexpr double kWidestLongitudeSpan = 5;
// Margin for the difference between edges on the degree plane and on the sphere, and for
// rounding.
constexpr double kRelativeMargin = 0.02;
constexpr double kAbsoluteMargin = 1;  // metres

}  // namespace

std::optional<QLCap> boundingCap(const QLGeometry& shape) {
  const QLBoundingBox box = shape.boundingBox();
  if (!box.valid() || box.north() > kPolarLatitude || box.south() < -kPolarLatitude ||
      box.longitudeSpan() > kWidestLongitudeSpan) {
    return std::nullopt;
  }
  if (shape.kind() == QLGeometryKind::circle) {
    const auto& circle = static_cast<const QLCircle&>(shape);
    if (!(circle.radius() <= kLargestBoundedRadius)) return std::nullopt;
    return QLCap{circle.center(), std::max(0.0, circle.radius()) + kAbsoluteMargin};
  }
  const QLPoint centre = box.centroid();
  double radius = 0;
  for (const QLPoint& corner : box.vertices()) {
    radius = std::max(radius, QLHaversineDistancePoints(centre, corner));
  }
  if (!(radius <= kLargestBoundedRadius)) return std::nullopt;
  return QLCap{centre, radius * (1 + kRelativeMargin) + kAbsoluteMargin};
}

QLCapIndex::QLCapIndex(const std::vector<QLGeometryPtr>& shapes) : size_(shapes.size()) {
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    if (const auto cap = boundingCap(*shapes[i])) {
      byLatitude_.push_back({cap->centre.latitude(), *cap, i});
      largestRadius_ = std::max(largestRadius_, cap->radius);
    } else {
      unbounded_.push_back(i);
    }
  }
  std::ranges::sort(byLatitude_, {}, &Entry::latitude);
}

std::vector<std::size_t> QLCapIndex::candidates(const QLGeometry& reference) const {
  const auto cap = boundingCap(reference);
  std::vector<std::size_t> found;
  if (!cap) {
    found.resize(size_);
    std::iota(found.begin(), found.end(), std::size_t{0});
    return found;
  }
  // The haversine distance is at least the latitude difference along a meridian.
  const double reach = QLDegreesFromRadians((cap->radius + largestRadius_) / QLEarthRadiusInMeters);
  const double latitude = cap->centre.latitude();
  auto it = std::ranges::lower_bound(byLatitude_, latitude - reach, {}, &Entry::latitude);
  for (; it != byLatitude_.end() && it->latitude <= latitude + reach; ++it) {
    if (QLHaversineDistancePoints(cap->centre, it->cap.centre) <= cap->radius + it->cap.radius) {
      found.push_back(it->position);
    }
  }
  found.insert(found.end(), unbounded_.begin(), unbounded_.end());
  std::ranges::sort(found);
  return found;
}

}  // namespace zanthe::internal
