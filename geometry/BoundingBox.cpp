/*
 * Stores a latitude-longitude box as four corner points and answers point, overlap and size
 * questions from them in plain degrees or metres. The public constructor and translate check the
 * corner order and only log a failure, while unchecked and empty skip that check. Tests against a
 * general Geometry are sent on to the point or box test here, or to the other shape's own test.
 */
#include "geometry/BoundingBox.hpp"

#include <limits>

#include "core/logging/LogFactory.hpp"
#include "geometry/GeoCircle.hpp"
#include "geometry/Geometry.hpp"

namespace zanthe {

namespace {

bool cornersAreOrdered(const GeoPoint& northEast, const GeoPoint& southWest) {
  // NaN fails both comparisons.
  return southWest.latitude() <= northEast.latitude() &&
         southWest.longitude() <= northEast.longitude();
}

// The logger is created at the first report and then kept.
void reportInvalidCoordinates() {
  static const std::shared_ptr<Logger> logger = LogFactory::create(BoundingBox::kLogScope);
  logger->warn(BoundingBox::kInvalidCoordinatesMessage);
}

}  // namespace

// Clockwise from the north-east; northEast() and southWest() read indexes 0 and 2, so the order
// must stay. Corners (11, 21) and (10, 20), longitude first, add (11, 20) and (10, 21).
BoundingBox::BoundingBox(const GeoPoint& northEast, const GeoPoint& southWest, Unchecked)
    : corners_{northEast, GeoPoint(northEast.longitude(), southWest.latitude()), southWest,
               GeoPoint(southWest.longitude(), northEast.latitude())} {}

BoundingBox::BoundingBox(const GeoPoint& northEast, const GeoPoint& southWest)
    : BoundingBox(northEast, southWest, Unchecked{}) {
  if (!cornersAreOrdered(northEast, southWest)) reportInvalidCoordinates();
}

BoundingBox BoundingBox::unchecked(const GeoPoint& northEast, const GeoPoint& southWest) {
  return BoundingBox(northEast, southWest, Unchecked{});
}

// Goes through unchecked because these corners would fail the order check and log a warning.
BoundingBox BoundingBox::empty() {
  // Inverted infinities: every "south ≤ x" and "west < east" comparison fails.
  constexpr double kInf = std::numeric_limits<double>::infinity();
  return unchecked(GeoPoint(-kInf, -kInf), GeoPoint(kInf, kInf));
}

GeoPoint BoundingBox::centre() const {
  return GeoPoint((northEast().longitude() + southWest().longitude()) / 2,
                  (northEast().latitude() + southWest().latitude()) / 2);
}

double BoundingBox::smallestCrossSectionalDistance() const {
  const double eastEdge = northEast().distanceTo(southEast());
  const double northEdge = northEast().distanceTo(northWest());
  return northEdge < eastEdge ? northEdge : eastEdge;
}

// Half-open edges give a point on a shared meridian to one neighbour only: longitude 11 is outside
// a box from 10 to 11 and inside one from 11 to 12.
bool BoundingBox::intersects(const GeoPoint& point) const {
  return south() <= point.latitude() && point.latitude() < north() && west() <= point.longitude() &&
         point.longitude() < east();
}

bool BoundingBox::intersects(const BoundingBox& other) const {
  return west() < other.east() && other.west() < east() && south() < other.north() &&
         other.south() < north();
}

// Boxes must be caught before the last line, which takes whatever remains as polygonal without
// checking the pointer. The cast selects the Polygonal overload.
bool BoundingBox::intersects(const Geometry& geometry) const {
  if (const auto* point = geometry.getIf<GeoPoint>()) return intersects(*point);
  if (const auto* box = geometry.getIf<BoundingBox>()) return intersects(*box);
  if (const auto* circle = geometry.getIf<GeoCircle>()) return circle->intersects(*this);
  return geometry.polygonal()->intersects(static_cast<const Polygonal&>(*this));
}

// Each corner moves from its own position, so the box's span in degrees need not stay the same.
BoundingBox BoundingBox::translate(double distance, double bearingDegree) const {
  return BoundingBox(northEast().translate(distance, bearingDegree),
                     southWest().translate(distance, bearingDegree));
}

std::string BoundingBox::description() const {
  return "BoundingBox(northEast:" + northEast().description() +
         ", southWest:" + southWest().description() + ")";
}

}  // namespace zanthe
