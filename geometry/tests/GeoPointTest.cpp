/*
 * Checks the spherical arithmetic that GeoPoint offers, its comparisons, hash and text form, and
 * its behaviour as a shape of no size. Many expected values are compared with EXPECT_EQ, which for
 * doubles means the very same value, so even reordering a formula can fail a test. Tolerances
 * appear where rounding is unavoidable.
 */
#include "geometry/GeoPoint.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geometry/Geometry.hpp"

namespace zanthe {
namespace {

constexpr double kPi = std::numbers::pi;

TEST(GeoPointTest, HaversineDistancesHoldToTheLastDigit) {
  const GeoPoint origin(0, 0);
  EXPECT_EQ(origin.distanceTo(GeoPoint(1, 0)), 111194.92664455874);
  EXPECT_EQ(origin.distanceTo(GeoPoint(0, 1)), 111194.92664455874);
  EXPECT_EQ(origin.distanceTo(GeoPoint(180, 0)), 20015086.79602057);
  EXPECT_EQ(origin.distanceTo(origin), 0.0);
}

TEST(GeoPointTest, NearlyAntipodalPointsGiveHalfTheCircumferenceNotNaN) {
  // Without clamping, rounding pushes the haversine term above 1 for the first pair.
  const struct {
    GeoPoint a, b;
  } cases[] = {
      {GeoPoint(0, 0.74), GeoPoint(180, -0.74)},
      {GeoPoint(0, 0), GeoPoint(180, 0)},
      {GeoPoint(10, 50), GeoPoint(-170, -50)},
  };
  for (const auto& c : cases) {
    const double d = c.a.distanceTo(c.b);
    EXPECT_FALSE(std::isnan(d)) << c.a.description();
    // Close to the antipode the arc is very sensitive to the haversine term: an error of 1e-16
    // there moves the distance by about 0.1 m, hence the tolerance of a metre.
    EXPECT_NEAR(d, 20015086.79602057, 1.0) << c.a.description();
  }
}

TEST(GeoPointTest, NotANumberCoordinatesGiveNotANumberDistance) {
  // The clamp must let NaN through: std::min(1.0, h) would turn it into 1 and report half the
  // circumference.
  EXPECT_TRUE(std::isnan(GeoPoint(NAN, 0).distanceTo(GeoPoint(0, 0))));
}

TEST(GeoPointTest, InitialBearings) {
  // Bearings run clockwise from north, with west negative instead of 3π/2 and due south +π, not
  // -π.
  const GeoPoint origin(0, 0);
  EXPECT_EQ(origin.bearingRadian(GeoPoint(0, 1)), 0.0);
  EXPECT_EQ(origin.bearingRadian(GeoPoint(1, 0)), 1.5707963267948966);
  EXPECT_EQ(origin.bearingRadian(GeoPoint(-1, 0)), -1.5707963267948966);
  EXPECT_EQ(origin.bearingRadian(GeoPoint(0, -1)), 3.141592653589793);
}

TEST(GeoPointTest, TranslateEastAndAcrossTheAntimeridian) {
  // Translate takes metres, then a bearing in degrees: 1000 / 111194.93 gives the longitude below.
  // The latitude is only nearly 0 because the cosine of a rounded π/2 is not exactly 0.
  const GeoPoint moved = GeoPoint(0, 0).translate(1000, 90);
  EXPECT_EQ(moved.longitude(), 0.008993216059187304);
  EXPECT_NEAR(moved.latitude(), 0.0, 1e-18);

  const GeoPoint still = GeoPoint(12.5, 47.25).translate(0, 33);
  EXPECT_EQ(still.longitude(), 12.5);
  EXPECT_EQ(still.latitude(), 47.25);

  // The longitude runs on past 180 and is not wrapped to -180, so shapes moved across the
  // antimeridian keep their sides in order.
  EXPECT_EQ(GeoPoint(179.9999, 0).translate(100, 90).longitude(), 180.00079932160594);
}

TEST(GeoPointTest, AngleConversions) {
  const struct {
    double in, modulus;
  } moduli[] = {
      {-2 * kPi, 2 * kPi}, {2 * kPi, 0.0}, {-kPi / 2, 4.71238898038469}, {7.0, 0.7168146928204138}};
  for (const auto& m : moduli) EXPECT_EQ(radianModulus(m.in), m.modulus) << m.in;
  EXPECT_EQ(degreesToRadians(180.0), 3.141592653589793);
  EXPECT_EQ(radiansToDegrees(kPi), 180.0);
}

TEST(GeoPointTest, EqualityOrderingAndHash) {
  // These points tie without being equal, as 3² + 4² and 0² + 5² are both 25. A std::set ordered
  // by < would therefore keep only one of them.
  const GeoPoint a(3, 4), b(0, 5);
  EXPECT_FALSE(a == b);
  EXPECT_FALSE(a < b);
  EXPECT_FALSE(b < a);
  EXPECT_TRUE(a <= b);
  EXPECT_TRUE(a >= b);
  EXPECT_TRUE(GeoPoint(1, 1) < a);
  EXPECT_TRUE(a > GeoPoint(1, 1));
  // 0.0 and -0.0 compare equal although their bits differ, so the hash must not be taken from the
  // raw bits.
  EXPECT_EQ(GeoPoint(0.0, 1).hashValue(), GeoPoint(-0.0, 1).hashValue());
  EXPECT_EQ(std::hash<GeoPoint>{}(a), GeoPoint(3, 4).hashValue());
}

TEST(GeoPointTest, Description) {
  EXPECT_EQ(GeoPoint(10, 50).description(), "GeoPoint(longitude:10.0, latitude:50.0)");
  EXPECT_EQ(GeoPoint(-0.125, 1e-05).description(), "GeoPoint(longitude:-0.125, latitude:1e-05)");
  EXPECT_EQ(GeoPoint(0.1, 123456.0).description(), "GeoPoint(longitude:0.1, latitude:123456.0)");
}

TEST(GeoPointTest, AsAGeometry) {
  const GeoPoint p(10, 20);
  const BoundingBox box = p.boundingBox();
  EXPECT_EQ(box.northEast(), p);
  EXPECT_EQ(box.southWest(), p);
  EXPECT_EQ(p.smallestCrossSectionalDistance(), 0.0);
  EXPECT_EQ(p.centre(), p);
  // A point never intersects a point, not even an equal one.
  EXPECT_FALSE(p.intersects(Geometry(p)));
  // The circle's centre is 0.0001° away, about 11 m, well within its radius.
  EXPECT_TRUE(p.intersects(Geometry(GeoCircle(GeoPoint(10, 20.0001), 100))));
  EXPECT_EQ(p.distanceTo(Geometry(GeoPoint(10, 21))), 111194.92664455874);
}

}  // namespace
}  // namespace zanthe
