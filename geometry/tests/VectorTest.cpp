/*
 * Checks the conversion between points in degrees and unit vectors, the vector arithmetic, and the
 * JSON form. The x axis passes through longitude 0 on the equator, y through longitude 90 and z
 * through the north pole. Degenerate input yields defined or NaN results.
 */
#include "geometry/Vector.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/Json.hpp"

namespace zanthe {
namespace {

TEST(VectorTest, PointsBecomeUnitVectorsAndBack) {
  const struct {
    GeoPoint point;
    Vector vector;
  } cases[] = {{GeoPoint(0, 0), Vector(1, 0, 0)},
               {GeoPoint(90, 0), Vector(0, 1, 0)},
               {GeoPoint(0, 90), Vector(0, 0, 1)}};
  for (const auto& c : cases) {
    const Vector v(c.point);
    // The tolerance is needed because the cosine of 90 degrees comes out near 6e-17 in floating
    // point, not zero.
    EXPECT_NEAR(v.x, c.vector.x, 1e-15);
    EXPECT_NEAR(v.y, c.vector.y, 1e-15);
    EXPECT_NEAR(v.z, c.vector.z, 1e-15);
  }
  const GeoPoint p(12.345, -47.5);
  EXPECT_NEAR(Vector(p).point().longitude(), p.longitude(), 1e-12);
  EXPECT_NEAR(Vector(p).point().latitude(), p.latitude(), 1e-12);
  EXPECT_EQ(Vector(0, 0, 1).point(), GeoPoint(0, 90));
  EXPECT_EQ(Vector(-1, 0, 0).point().longitude(), 180.0);
  // Rounding can push z just past 1, where an arcsine has no value; the latitude must still be 90.
  EXPECT_EQ(Vector(0, 0, 1 + 1e-15).point().latitude(), 90.0);
}

TEST(VectorTest, NormalizeAndProducts) {
  EXPECT_EQ(Vector(3, 0, 4).normalize(), Vector(0.6, 0, 0.8));
  const Vector zero = Vector(0, 0, 0).normalize();
  EXPECT_TRUE(std::isnan(zero.x) && std::isnan(zero.y) && std::isnan(zero.z));
  // A zero vector normalizes to NaN, yet its latitude reads 90; only the longitude shows that
  // there is no direction.
  EXPECT_EQ(zero.point().latitude(), 90.0);
  EXPECT_TRUE(std::isnan(zero.point().longitude()));

  const Vector a(1, 2, 3), b(-4, 0.5, 2);
  EXPECT_EQ(cross(a, a), Vector(0, 0, 0));
  const Vector ab = cross(a, b), ba = cross(b, a);
  EXPECT_EQ(ba, Vector(-ab.x, -ab.y, -ab.z));
  EXPECT_EQ(dot(a, b), dot(b, a));
  EXPECT_EQ(cross(Vector(1, 0, 0), Vector(0, 1, 0)), Vector(0, 0, 1));
}

TEST(VectorTest, JsonForm) {
  EXPECT_EQ(json::encodeText(Vector(1, 0.5, -2).encode()), R"({"x":1.0,"y":0.5,"z":-2.0})");
  EXPECT_EQ(json::decode<Vector>(R"({"z": 3, "y": 2, "x": 1})").value(), Vector(1, 2, 3));
  const auto missing = json::decode<Vector>(R"({"x": 1, "y": 2})");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().kind, json::DecodingErrorKind::keyNotFound);
  // A number written as text is rejected, not converted.
  EXPECT_EQ(json::decode<Vector>(R"({"x": 1, "y": "2", "z": 3})").error().kind,
            json::DecodingErrorKind::typeMismatch);
}

}  // namespace
}  // namespace zanthe
