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
  if (shape.kind() == QLGeometryKind::point) {
    // Its box is the point itself: the cap of the general case below, without the walk.
    const auto& point = static_cast<const QLPoint&>(shape);
    if (!(std::abs(point.latitude()) <= kPolarLatitude) || !std::isfinite(point.longitude())) {
      return std::nullopt;
    }
    return QLCap{point, kAbsoluteMargin};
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

namespace {
// The boxes are widened by this share so that rounding cannot leave a cap's edge outside.
constexpr double kBoxMargin = 0.01;

}  // namespace

// Along a meridian a cap of radius r spans r / R radians of latitude; across, at most that over the
// cosine of the farthest latitude it reaches (the caps are bounded away from the poles).
DegreeBox QLCapIndex::boxOf(const QLCap& cap) {
  const double dLat = QLDegreesFromRadians(cap.radius / QLEarthRadiusInMeters) * (1 + kBoxMargin);
  const double farthest = std::min(89.0, std::abs(cap.centre.latitude()) + dLat);
  const double dLon = dLat / std::cos(QLRadiansFromDegrees(farthest));
  return {.west = cap.centre.longitude() - dLon,
          .east = cap.centre.longitude() + dLon,
          .south = cap.centre.latitude() - dLat,
          .north = cap.centre.latitude() + dLat};
}

namespace {
bool withinLongitudes(const DegreeBox& box) {
  return box.west >= -180 && box.east <= 180;
}
}  // namespace

QLCapIndex::QLCapIndex(const std::vector<QLGeometryPtr>& shapes) : size_(shapes.size()) {
  caps_.resize(shapes.size());
  std::vector<std::size_t> positions;
  std::vector<DegreeBox> boxes;
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    const auto cap = boundingCap(*shapes[i]);
    if (!cap) {
      unbounded_.push_back(i);
      continue;
    }
    caps_[i] = *cap;
    const DegreeBox box = boxOf(*cap);
    if (withinLongitudes(box)) {
      positions.push_back(i);
      boxes.push_back(box);
    } else {
      wrapping_.push_back(i);
    }
  }
  tree_ = std::make_unique<const DegreeBoxIndex>(positions, boxes);
}

std::vector<std::size_t> QLCapIndex::candidates(const QLGeometry& reference) const {
  const auto cap = boundingCap(reference);
  std::vector<std::size_t> found;
  if (!cap) {
    found.resize(size_);
    std::iota(found.begin(), found.end(), std::size_t{0});
    return found;
  }
  // The boxes in the tree lie within -180 to 180; a reference box beyond is also asked about
  // shifted by a turn, where the same places have those longitudes.
  const DegreeBox box = boxOf(*cap);
  for (const double shift : {0.0, -360.0, 360.0}) {
    if (shift != 0 && withinLongitudes(box)) break;
    tree_->overlapping({.west = box.west + shift,
                        .east = box.east + shift,
                        .south = box.south,
                        .north = box.north},
                       found);
  }
  found.insert(found.end(), wrapping_.begin(), wrapping_.end());
  std::erase_if(found, [&](std::size_t i) {
    return !(QLHaversineDistancePoints(cap->centre, caps_[i].centre) <=
             cap->radius + caps_[i].radius);
  });
  found.insert(found.end(), unbounded_.begin(), unbounded_.end());
  std::ranges::sort(found);
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

}  // namespace zanthe::internal
