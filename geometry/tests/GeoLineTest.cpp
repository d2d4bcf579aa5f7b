/*
 * Checks GeoLine as a segment with two ends: distances to points beside and beyond it, crossings
 * with other segments, and its box, centre and direction. The recurring 111194.92664455874 is one
 * degree of arc in metres. Where the outcome should not depend on which end comes first, lines are
 * tried in both directions.
 */
#include "geometry/GeoLine.hpp"

#include <gtest/gtest.h>

#include <numbers>

#include "geometry/BoundingBox.hpp"

namespace zanthe {
namespace {

const GeoLine kEquator(GeoPoint(0, 0), GeoPoint(1, 0));

TEST(GeoLineTest, DistanceFromPointToSegment) {
  const struct {
    GeoPoint point;
    double distance;
    double tolerance;
  } cases[] = {
      {GeoPoint(-1, 0), 111194.92664455874, 0},  // behind the start
      {GeoPoint(2, 0), 111194.92664455874, 0},   // beyond the end
      {GeoPoint(0.5, 0.1), 11119.49266445587, 1e-8},
      {GeoPoint(0.5, -0.1), 11119.49266445587, 1e-8},
      {GeoPoint(0, 1), 111194.92664455874, 0},  // abeam of the start: cross-track
      {GeoPoint(0.5, 0), 0, 0},
      {GeoPoint(0, 0), 0, 0},
  };
  for (const auto& c : cases) {
    // A tolerance of 0 asks for equality to the last bit; only the two cross-track cases at 0.1°
    // get some slack.
    if (c.tolerance == 0) {
      EXPECT_EQ(kEquator.distanceTo(c.point), c.distance) << c.point.description();
    } else {
      EXPECT_NEAR(kEquator.distanceTo(c.point), c.distance, c.tolerance) << c.point.description();
    }
  }
  // The bearing is relative to the line's own direction, not to north: 0 is straight ahead and π
  // straight behind.
  EXPECT_EQ(kEquator.bearingRadian(GeoPoint(2, 0)), 0.0);
  EXPECT_EQ(kEquator.bearingRadian(GeoPoint(-1, 0)), std::numbers::pi);
  // A line of no length has no direction to measure across, so the distance must fall back to that
  // to its single point.
  const GeoLine degenerate(GeoPoint(0, 0), GeoPoint(0, 0));
  EXPECT_EQ(degenerate.distanceTo(GeoPoint(0, 1)), 111194.92664455874);
}

TEST(GeoLineTest, IntersectionPoints) {
  const GeoLine meridian(GeoPoint(0, -1), GeoPoint(0, 1));
  const GeoLine parallel(GeoPoint(-1, 0), GeoPoint(1, 0));
  for (const auto& a : {meridian, meridian.reversed()}) {
    for (const auto& b : {parallel, parallel.reversed()}) {
      const auto crossing = a.intersectionPoint(b);
      ASSERT_TRUE(crossing.has_value()) << a.description() << " " << b.description();
      EXPECT_NEAR(crossing->longitude(), 0, 1e-15);
      EXPECT_NEAR(crossing->latitude(), 0, 1e-15);
    }
  }
  // Crossing is tested on the segments, not on their great circles: this one starts a degree east
  // of the meridian. The next two overlap along the equator and so have no single crossing point.
  EXPECT_FALSE(meridian.intersectionPoint(GeoLine(GeoPoint(1, 0), GeoPoint(2, 0))).has_value());
  EXPECT_FALSE(kEquator.intersectionPoint(kEquator).has_value());
  EXPECT_FALSE(kEquator.intersectionPoint(GeoLine(GeoPoint(0.5, 0), GeoPoint(2, 0))).has_value());

  // Meeting end to end at (1, 0) does count as a crossing.
  const auto touching = kEquator.intersectionPoint(GeoLine(GeoPoint(1, 0), GeoPoint(1, 1)));
  ASSERT_TRUE(touching.has_value());
  EXPECT_NEAR(touching->longitude(), 1, 1e-15);
  EXPECT_NEAR(touching->latitude(), 0, 1e-15);
}

TEST(GeoLineTest, BoxCentreAndOrientation) {
  for (const auto& line :
       {GeoLine(GeoPoint(10, 50), GeoPoint(12, 48)), GeoLine(GeoPoint(12, 48), GeoPoint(10, 50))}) {
    // Neither corner is an end of the line; each combines the larger or smaller coordinates of
    // both.
    EXPECT_EQ(line.boundingBox().northEast(), GeoPoint(12, 50));
    EXPECT_EQ(line.boundingBox().southWest(), GeoPoint(10, 48));
  }
  // The centre is the plain mean of the coordinates, (170 - 170) / 2 = 0, with no regard for the
  // antimeridian.
  EXPECT_EQ(GeoLine(GeoPoint(170, 0), GeoPoint(-170, 0)).centre(), GeoPoint(0, 0));
  const GeoLine twice = kEquator.reversed().reversed();
  EXPECT_EQ(twice.start(), kEquator.start());
  EXPECT_EQ(twice.end(), kEquator.end());
  ASSERT_EQ(kEquator.points().size(), 2u);
  EXPECT_EQ(kEquator.points()[0], kEquator.start());
  EXPECT_EQ(kEquator.points()[1], kEquator.end());
  EXPECT_EQ(kEquator.description(),
            "GeoLine(start:GeoPoint(longitude:0.0, latitude:0.0), "
            "end:GeoPoint(longitude:1.0, latitude:0.0))");
}

}  // namespace
}  // namespace zanthe
