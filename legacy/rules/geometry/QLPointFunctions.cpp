/*
 * Finds the great-circle midpoint by adding the two points' unit vectors and turning the sum back
 * into angles.
 */
#include "legacy/rules/geometry/QLPointFunctions.hpp"

#include <cmath>

namespace zanthe {

QLPoint QLMidpointOfPoints(const QLPoint& first, const QLPoint& second) {
  const double phi1 = QLRadiansFromDegrees(first.latitude());
  const double phi2 = QLRadiansFromDegrees(second.latitude());
  const double lambda1 = QLRadiansFromDegrees(first.longitude());
  const double deltaLambda = QLRadiansFromDegrees(second.longitude()) - lambda1;
  // The second point's equatorial components, seen from the first meridian. For longitudes 0 and
  // 90 on the equator, bx is 0 and by is 1, so atan2(1, 1) gives longitude 45.
  const double bx = std::cos(phi2) * std::cos(deltaLambda);
  const double by = std::cos(phi2) * std::sin(deltaLambda);
  const double phiM =
      std::atan2(std::sin(phi1) + std::sin(phi2),
                 std::sqrt((std::cos(phi1) + bx) * (std::cos(phi1) + bx) + by * by));
  const double lambdaM = lambda1 + std::atan2(by, std::cos(phi1) + bx);
  return QLPoint::pointWithLongitude(QLDegreesFromRadians(lambdaM), QLDegreesFromRadians(phiM));
}

}  // namespace zanthe
