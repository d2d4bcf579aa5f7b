/*
 * Checks bearings, midpoints, destination points and unit vectors on a spherical earth against
 * known values. Results are also fed back into the distance and bearing functions, so the
 * functions must agree with each other and not just with the tables. Points are given as longitude
 * first, then latitude.
 */
#include "legacy/rules/geometry/QLPointFunctions.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace zanthe {
namespace {

// One degree of a great circle on the sphere of QLEarthRadiusInMeters.
constexpr double kDegreeMetres = QLEarthRadiusInMeters * kQLPi / 180;

// Due south must come out as +180, not -180, and equal points as 0. North-east is slightly under
// 45 because a degree of longitude is shorter at latitude 1: atan(cos 1°) is 44.9956°.
TEST(QLPointFunctionsTest, BearingDegreesRunFromMinus180To180) {
  const QLPoint origin(0, 0);  // longitude, latitude
  struct Case {
    const char* name;
    QLPoint to;
    double degrees;
  } cases[] = {
      {"north", QLPoint(0, 1), 0},    {"east", QLPoint(1, 0), 90},
      {"south", QLPoint(0, -1), 180}, {"west", QLPoint(-1, 0), -90},
      {"same point", origin, 0},      {"north-east", QLPoint(1, 1), 44.9956},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(QLBearingDegrees(origin, c.to), c.degrees, 1e-4) << c.name;
}

TEST(QLPointFunctionsTest, MidpointsLieHalfwayOnTheGreatCircle) {
  struct Case {
    const char* name;
    QLPoint first, second;
    double longitude, latitude;
  } cases[] = {
      {"along a meridian", QLPoint(0, 0), QLPoint(0, 10), 0, 5},
      {"along the equator", QLPoint(0, 0), QLPoint(10, 0), 5, 0},
      {"same point", QLPoint(7, 45), QLPoint(7, 45), 7, 45},
      // The great circle bulges towards the pole: the midpoint lies north of latitude 60.
      {"across a latitude", QLPoint(-10, 60), QLPoint(10, 60), 0, 60.3783},
      // Across the antimeridian the longitude is not wrapped back into ±180.
      {"across the antimeridian", QLPoint(179, 0), QLPoint(-175, 0), 182, 0},
  };
  // Two halves that each measure half the whole pin the midpoint to the great circle between the
  // points; equal distances alone would also fit points beside it.
  for (const auto& c : cases) {
    const QLPoint m = QLMidpointOfPoints(c.first, c.second);
    EXPECT_NEAR(m.longitude(), c.longitude, 1e-4) << c.name;
    EXPECT_NEAR(m.latitude(), c.latitude, 1e-4) << c.name;
    const double whole = QLHaversineDistancePoints(c.first, c.second);
    EXPECT_NEAR(QLHaversineDistancePoints(c.first, m), whole / 2, 1e-6) << c.name;
    EXPECT_NEAR(QLHaversineDistancePoints(m, c.second), whole / 2, 1e-6) << c.name;
  }
}

TEST(QLPointFunctionsTest, DestinationPointsKeepBearingAndDistance) {
  const QLPoint start(10, 50);
  struct Case {
    double bearingDegrees;
    double metres;
  } cases[] = {{0, 1000}, {90, 25000}, {-135, 500}, {180, 0}, {45, kDegreeMetres}};
  for (const auto& c : cases) {
    const QLPoint end = QLPointForBearingDegreesDistance(start, c.bearingDegrees, c.metres);
    EXPECT_NEAR(QLHaversineDistancePoints(start, end), c.metres, 1e-6) << c.bearingDegrees;
    // At distance 0 the end is the start, which has no direction to compare, so the case with
    // bearing 180 checks the distance only.
    if (c.metres > 0) {
      EXPECT_NEAR(QLBearingDegrees(start, end), c.bearingDegrees, 1e-9) << c.bearingDegrees;
    }
  }
  // One degree of arc due north from the equator must end at latitude 1 on the same meridian.
  const QLPoint north = QLPointForBearingDegreesDistance(QLPoint(0, 0), 0, kDegreeMetres);
  EXPECT_NEAR(north.latitude(), 1, 1e-12);
  EXPECT_NEAR(north.longitude(), 0, 1e-12);
}

// The x axis leaves the sphere at longitude 0 on the equator, y at longitude 90 and z at the north
// pole. The tolerance is needed because the cosine of a rounded 90° is about 6e-17, not 0.
TEST(QLPointFunctionsTest, CartesianDirectionsOfPoints) {
  struct Case {
    QLPoint point;
    double x, y, z;
  } cases[] = {
      {QLPoint(0, 0), 1, 0, 0},  {QLPoint(90, 0), 0, 1, 0},   {QLPoint(180, 0), -1, 0, 0},
      {QLPoint(0, 90), 0, 0, 1}, {QLPoint(0, -90), 0, 0, -1},
  };
  for (const auto& c : cases) {
    const QLCartesian v = QLCartesianFromPoint(c.point);
    EXPECT_NEAR(v.x, c.x, 1e-15) << c.point.description();
    EXPECT_NEAR(v.y, c.y, 1e-15) << c.point.description();
    EXPECT_NEAR(v.z, c.z, 1e-15) << c.point.description();
  }
}

}  // namespace
}  // namespace zanthe
