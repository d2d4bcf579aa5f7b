/*
 * Checks when a GeoCircle meets or is enclosed by points, circles, boxes, polygons and lines, and
 * how its distances follow from its centre and radius. Borderline radii are taken from distanceTo
 * itself, so a case sits exactly on the limit instead of a rounding error beside it. The limits
 * differ by shape: a circle may touch an enclosing circle from inside, but may not touch the side
 * of an enclosing box.
 */
#include "geometry/GeoCircle.hpp"

#include <gtest/gtest.h>

#include <numbers>

#include "geometry/Geometry.hpp"

namespace zanthe {
namespace {

const GeoPoint kOrigin(0, 0);

TEST(GeoCircleTest, PointAtExactlyTheRadiusIntersectsTouchingCirclesDoNot) {
  const GeoPoint at100 = kOrigin.translate(100, 0);
  const double r = kOrigin.distanceTo(at100);
  const GeoCircle circle(kOrigin, r);
  EXPECT_TRUE(circle.intersects(at100));
  EXPECT_FALSE(circle.intersects(kOrigin.translate(100.001, 0)));

  // The two halves add up to exactly the distance between the centres, so the circles only touch,
  // and that does not count. At 199.9 m apart, two radii of 100 m overlap by 10 cm.
  const GeoPoint at200 = kOrigin.translate(200, 90);
  const double half = kOrigin.distanceTo(at200) / 2;
  EXPECT_FALSE(GeoCircle(kOrigin, half).intersects(GeoCircle(at200, half)));
  EXPECT_TRUE(GeoCircle(kOrigin, 100).intersects(GeoCircle(kOrigin.translate(199.9, 90), 100)));
  EXPECT_EQ(GeoCircle(kOrigin, 100).distanceTo(GeoCircle(kOrigin.translate(199.9, 90), 100)), 0);
  EXPECT_NEAR(GeoCircle(kOrigin, 100).distanceTo(GeoCircle(kOrigin.translate(250, 90), 100)), 50,
              1e-6);
}

TEST(GeoCircleTest, EnclosureByPointsAndCircles) {
  const GeoCircle big(kOrigin, 100);
  const GeoPoint at50 = kOrigin.translate(50, 0);
  // Enclosure needs centre distance plus radius to be at most the outer radius. Here the sum is
  // 100 and passes; below, 50.001 + 50 = 100.001 fails.
  EXPECT_TRUE(GeoCircle(at50, 100 - kOrigin.distanceTo(at50)).isEnclosedBy(big));
  EXPECT_FALSE(GeoCircle(kOrigin.translate(50.001, 0), 50).isEnclosedBy(big));
  EXPECT_TRUE(big.isEnclosedBy(big));
  EXPECT_TRUE(GeoCircle(kOrigin, 0).isEnclosedBy(kOrigin));
  EXPECT_FALSE(GeoCircle(kOrigin, 1).isEnclosedBy(kOrigin));
}

TEST(GeoCircleTest, EnclosureByBoxes) {
  const GeoPoint sw(0, 0);
  const GeoPoint ne = sw.translate(1000, 90).translate(1000, 0);
  const BoundingBox box(ne, sw);
  const GeoPoint middle = box.centre();
  // For a point inside, the distance runs to the nearest side, here about 500 m, and is not 0; the
  // radii below depend on that.
  const double toSide = box.distanceTo(middle);
  EXPECT_TRUE(GeoCircle(middle, toSide - 1).isEnclosedBy(Geometry(box)));
  EXPECT_FALSE(GeoCircle(middle, toSide).isEnclosedBy(Geometry(box)));
  // Centres on the north and east sides fail even with a radius of 1 mm.
  EXPECT_FALSE(GeoCircle(GeoPoint(middle.longitude(), box.north()), 0.001).isEnclosedBy(box));
  EXPECT_FALSE(GeoCircle(GeoPoint(box.east(), middle.latitude()), 0.001).isEnclosedBy(box));
}

TEST(GeoCircleTest, EnclosureByPolygonsAndLines) {
  const Polygon square(
      {GeoPoint(0, 0), GeoPoint(0, 0.01), GeoPoint(0.01, 0.01), GeoPoint(0.01, 0)});
  const GeoPoint middle(0.005, 0.005);
  const double toSide = square.distanceTo(middle);
  EXPECT_TRUE(GeoCircle(middle, toSide - 1).isEnclosedBy(Geometry(square)));
  EXPECT_FALSE(GeoCircle(middle, toSide + 1).isEnclosedBy(Geometry(square)));
  // The centre is outside and about 1.1 km from the square, far more than the radius, so comparing
  // distance with radius is not enough: the centre has to be inside as well.
  EXPECT_FALSE(GeoCircle(GeoPoint(0.02, 0.005), 1).isEnclosedBy(square));
  const GeoLine line(GeoPoint(0, 0), GeoPoint(0, 1));
  // A line has no area, so it cannot enclose a circle even when the centre lies on it.
  EXPECT_FALSE(GeoCircle(GeoPoint(0, 0.5), 1).isEnclosedBy(Geometry(line)));
}

TEST(GeoCircleTest, InvalidAccuracyIsEnclosedByNothing) {
  // A fix with horizontal accuracy -1 would otherwise pass every enclosure test more easily.
  const Polygon square({GeoPoint(0, 0), GeoPoint(0, 1), GeoPoint(1, 1), GeoPoint(1, 0)});
  const BoundingBox box(GeoPoint(1, 1), GeoPoint(0, 0));
  // With -1000, a plain sum test against the 10 m circle would read 0 - 1000 <= 10 and pass. NaN
  // makes every ordered comparison false, so a check written as radius < 0 would let it through.
  for (double radius : {-1.0, -1000.0, std::numeric_limits<double>::quiet_NaN()}) {
    const GeoCircle invalid(GeoPoint(0.5, 0.5), radius);
    EXPECT_FALSE(invalid.isEnclosedBy(Geometry(square))) << radius;
    EXPECT_FALSE(invalid.isEnclosedBy(Geometry(box))) << radius;
    EXPECT_FALSE(invalid.isEnclosedBy(GeoCircle(GeoPoint(0.5, 0.5), 10))) << radius;
    EXPECT_FALSE(invalid.isEnclosedBy(GeoPoint(0.5, 0.5))) << radius;
  }
}

TEST(GeoCircleTest, Distances) {
  const GeoCircle circle(kOrigin, 100);
  const GeoPoint at250 = kOrigin.translate(250, 0);
  EXPECT_EQ(circle.distanceTo(at250), kOrigin.distanceTo(at250) - 100);
  // The point is 50 m from the centre, inside the circle: 50 - 100 is negative and has to come out
  // as 0.
  EXPECT_EQ(circle.distanceTo(kOrigin.translate(50, 0)), 0);
  const Polygon square({GeoPoint(-1, -1), GeoPoint(-1, 1), GeoPoint(1, 1), GeoPoint(1, -1)});
  // The circle lies wholly inside the square, yet the distance is not 0: it is measured to the
  // square's sides, roughly 111 km away, less the radius.
  EXPECT_EQ(circle.distanceTo(Geometry(square)), square.distanceTo(kOrigin) - 100);
  EXPECT_EQ(circle.smallestCrossSectionalDistance(), 200);
}

TEST(GeoCircleTest, BoxTranslationEqualityAndDescription) {
  // The length in metres of one degree of arc, so on the equator the box must reach one degree
  // each way.
  const double degree = GeoPoint::kEarthRadiusMeters * std::numbers::pi / 180;
  const BoundingBox box = GeoCircle(kOrigin, degree).boundingBox();
  EXPECT_NEAR(box.north(), 1, 1e-12);
  EXPECT_NEAR(box.east(), 1, 1e-12);
  EXPECT_NEAR(box.south(), -1, 1e-12);
  EXPECT_NEAR(box.west(), -1, 1e-12);

  const GeoCircle circle(GeoPoint(10, 50), 100);
  EXPECT_EQ(circle.translate(500, 30).radius(), 100);
  EXPECT_EQ(circle, GeoCircle(GeoPoint(10, 50), 100));
  EXPECT_EQ(std::hash<GeoCircle>{}(circle), GeoCircle(GeoPoint(10, 50), 100).hashValue());
  EXPECT_FALSE(circle == GeoCircle(GeoPoint(10, 50), 101));
  EXPECT_EQ(circle.description(),
            "GeoCircle(centre:GeoPoint(longitude:10.0, latitude:50.0), radius:100.0)");
}

}  // namespace
}  // namespace zanthe
