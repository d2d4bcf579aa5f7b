/*
 * Picks the check by the shape's kind and hands back the first fault as text, so a shape with
 * several faults reports just one: a circle's radius comes before its centre, and vertices are
 * tested in list order.
 */
#include "geometry/GeometryValidity.hpp"

#include <cmath>
#include <span>

#include "platform/NumberText.hpp"

namespace zanthe {
namespace {

std::optional<std::string> pointFault(const GeoPoint& point) {
  using internal::numberText;
  // This goes first because NaN compares false with everything and would pass both range tests
  // below.
  if (!std::isfinite(point.longitude()) || !std::isfinite(point.latitude())) {
    return "coordinate (" + numberText(point.longitude()) + ", " + numberText(point.latitude()) +
           ") is not finite";
  }
  if (std::fabs(point.latitude()) > 90.0) {
    return "latitude " + numberText(point.latitude()) + " is beyond the poles";
  }
  // The bound is inclusive: 180 and -180 pass, 180.5 does not.
  if (std::fabs(point.longitude()) > 180.0) {
    return "longitude " + numberText(point.longitude()) + " is beyond ±180";
  }
  return std::nullopt;
}

std::optional<std::string> verticesFault(std::span<const GeoPoint> points) {
  if (points.empty()) return "the shape has no vertex";
  for (const GeoPoint& point : points) {
    if (auto fault = pointFault(point)) return fault;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> geometryFault(const Geometry& geometry) {
  if (const auto* point = geometry.getIf<GeoPoint>()) return pointFault(*point);
  if (const auto* circle = geometry.getIf<GeoCircle>()) {
    // A radius of 0 is accepted.
    if (!std::isfinite(circle->radius()) || circle->radius() < 0.0) {
      return "radius " + internal::numberText(circle->radius()) +
             " is not a finite number of metres at or above 0";
    }
    return pointFault(circle->centre());
  }
  // Neither point nor circle, so polygonal() is set here.
  return verticesFault(geometry.polygonal()->points());
}

}  // namespace zanthe
