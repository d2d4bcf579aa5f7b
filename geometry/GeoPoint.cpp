/*
 * Computes haversine distances, bearings and destination points on a sphere from the stored
 * degrees, which are converted to radians first. Questions about a circle or a polygonal shape are
 * handed to that shape with this point as the argument, and those about a Geometry go through
 * std::visit to the overload for the shape it holds.
 */
#include "geometry/GeoPoint.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>

#include "geometry/BoundingBox.hpp"
#include "geometry/GeoCircle.hpp"
#include "geometry/Geometry.hpp"
#include "geometry/Polygonal.hpp"
#include "geometry/internal/Hashing.hpp"
#include "platform/NumberText.hpp"

namespace zanthe {

double radianModulus(double x) {
  constexpr double kTurn = 2 * std::numbers::pi;
  if (x >= 0) return std::fmod(x, kTurn);
  // Folds the magnitude and takes it from a full turn: −π/2 gives 2π − π/2 = 3π/2. NaN also takes
  // this path and stays NaN.
  return kTurn - std::fmod(-x, kTurn);
}

double GeoPoint::distanceTo(const GeoPoint& other) const {
  const double phi1 = degreesToRadians(latitude_);
  const double phi2 = degreesToRadians(other.latitude_);
  const double deltaPhi = degreesToRadians(other.latitude_ - latitude_);
  const double deltaLambda = degreesToRadians(other.longitude_ - longitude_);
  // The haversine of the central angle. One degree along the equator gives a ≈ 0.0000762, c ≈
  // 0.0174533 and about 111195 m. The squared sine makes longitudes 179.9 and −179.9 count as 0.2
  // degrees apart, without any wrapping.
  double a = std::sin(deltaPhi / 2) * std::sin(deltaPhi / 2) + std::cos(phi1) * std::cos(phi2) *
                                                                   std::sin(deltaLambda / 2) *
                                                                   std::sin(deltaLambda / 2);
  // Rounding can push `a` just above 1 for nearly antipodal points, where √(1 − a) would be NaN.
  // NaN itself passes through (the comparisons are false for it).
  if (a < 0) a = 0;
  if (a > 1) a = 1;
  const double c = 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a));
  return kEarthRadiusMeters * c;
}

double GeoPoint::distanceTo(const GeoCircle& circle) const {
  return circle.distanceTo(*this);
}

double GeoPoint::distanceTo(const Polygonal& shape) const {
  return shape.distanceTo(*this);
}

double GeoPoint::distanceTo(const Geometry& geometry) const {
  // A line, polygon or box picks the Polygonal overload, because conversion to a base reference
  // ranks above the converting constructor of Geometry. Without that overload the call would come
  // back here endlessly.
  return std::visit([this](const auto& shape) { return distanceTo(shape); }, geometry.shape());
}

double GeoPoint::bearingRadian(const GeoPoint& other) const {
  const double lambda1 = degreesToRadians(longitude_);
  const double phi1 = degreesToRadians(latitude_);
  const double lambda2 = degreesToRadians(other.longitude_);
  const double phi2 = degreesToRadians(other.latitude_);
  const double y = std::sin(lambda2 - lambda1) * std::cos(phi2);
  const double x = std::cos(phi1) * std::sin(phi2) -
                   std::sin(phi1) * std::cos(phi2) * std::cos(lambda2 - lambda1);
  // y is the eastward part of the direction and x the northward part; atan2 needs both signs to
  // find the quadrant.
  return std::atan2(y, x);
}

GeoPoint GeoPoint::translate(double distance, double bearingDegree) const {
  const double lambda1 = degreesToRadians(longitude_);
  const double phi1 = degreesToRadians(latitude_);
  const double theta = degreesToRadians(bearingDegree);
  // Metres become a central angle: 111195 m gives about 0.01745, so going from (0, 0) at 90
  // degrees ends near longitude 1, latitude 0.
  const double delta = distance / kEarthRadiusMeters;
  const double phi2 = std::asin(std::sin(phi1) * std::cos(delta) +
                                std::cos(phi1) * std::sin(delta) * std::cos(theta));
  // Uses the new latitude, so phi2 has to be computed first.
  const double lambda2 = lambda1 + std::atan2(std::sin(theta) * std::sin(delta) * std::cos(phi1),
                                              std::cos(delta) - std::sin(phi1) * std::sin(phi2));
  return GeoPoint(radiansToDegrees(lambda2), radiansToDegrees(phi2));
}

bool GeoPoint::intersects(const GeoPoint&) const {
  return false;
}

bool GeoPoint::intersects(const GeoCircle& circle) const {
  return circle.intersects(*this);
}

bool GeoPoint::intersects(const Polygonal& shape) const {
  return shape.intersects(*this);
}

bool GeoPoint::intersects(const Geometry& geometry) const {
  return std::visit([this](const auto& shape) { return intersects(shape); }, geometry.shape());
}

BoundingBox GeoPoint::boundingBox() const {
  return BoundingBox(*this, *this);
}

std::size_t GeoPoint::hashValue() const {
  std::size_t seed = 0;
  internal::hashCombine(seed, longitude_);
  internal::hashCombine(seed, latitude_);
  return seed;
}

std::string GeoPoint::description() const {
  return "GeoPoint(longitude:" + internal::numberText(longitude_) +
         ", latitude:" + internal::numberText(latitude_) + ")";
}

std::ostream& operator<<(std::ostream& out, const GeoPoint& point) {
  return out << point.description();
}

bool GeoPoint::operator<(const GeoPoint& other) const {
  // (3, 4) and (5, 0) both have norm 5, so neither is less, although operator== tells them apart.
  return std::sqrt(std::pow(longitude_, 2.0) + std::pow(latitude_, 2.0)) <
         std::sqrt(std::pow(other.longitude_, 2.0) + std::pow(other.latitude_, 2.0));
}

}  // namespace zanthe
