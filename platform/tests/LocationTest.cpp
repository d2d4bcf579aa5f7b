/*
 * Checks the location types on their own, without shared state: the defaults that stand for
 * unknown, the bounds of a valid coordinate, great-circle distance and the text of proximity
 * values. Expected distances are arc lengths built from kLocationEarthRadiusMeters, so they hold
 * for a sphere of that radius. The one real city pair gets a wide tolerance.
 */
#include "platform/Location.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zanthe {
namespace {

TEST(LocationTest, DefaultsMarkUnknownValues) {
  Location fix{.coordinate = {50.0, 10.0}, .horizontalAccuracy = 65};
  EXPECT_EQ(fix.verticalAccuracy, -1);
  EXPECT_EQ(fix.course, -1);
  EXPECT_EQ(fix.speed, -1);
  EXPECT_EQ(fix.courseAccuracy, -1);
  EXPECT_EQ(fix.speedAccuracy, -1);
  EXPECT_FALSE(kLocationCoordinate2DInvalid.isValid());
}

TEST(LocationTest, CoordinateValidity) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    LocationCoordinate2D c;
    bool valid;
  } cases[] = {
      {{0, 0}, true},       {{90, 180}, true}, {{-90, -180}, true},    {{90.01, 0}, false},
      {{0, -180.5}, false}, {{nan, 0}, false}, {{0, INFINITY}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.c.isValid(), c.valid) << c.c.latitude << "," << c.c.longitude;
  }
}

TEST(LocationTest, DistanceFromIsGreatCircle) {
  auto at = [](double lat, double lon) { return Location{.coordinate = {lat, lon}}; };
  // Length of one degree of arc. At the equator it fits a step in longitude, and along a meridian
  // a step in latitude, hence its use for both.
  const double degree = kLocationEarthRadiusMeters * M_PI / 180.0;
  EXPECT_NEAR(at(0, 0).distanceFrom(at(0, 1)), degree, 1e-6);
  EXPECT_NEAR(at(0, 179.5).distanceFrom(at(0, -179.5)), degree, 1e-6);  // across the antimeridian
  EXPECT_NEAR(at(50, 10).distanceFrom(at(51, 10)), degree, 1e-6);
  EXPECT_EQ(at(50, 10).distanceFrom(at(50, 10)), 0);
  // Opposite points are where rounding in a haversine formula can leave the domain of the inverse
  // sine and give NaN.
  const double antipodal = at(0, 0).distanceFrom(at(0, 180));
  EXPECT_FALSE(std::isnan(antipodal));
  EXPECT_NEAR(antipodal, kLocationEarthRadiusMeters * M_PI, 1e-6);
  // Berlin to Paris, about 878 km.
  EXPECT_NEAR(at(52.5200, 13.4050).distanceFrom(at(48.8566, 2.3522)), 877'500, 2'000);
}

TEST(LocationTest, ProximityText) {
  EXPECT_EQ(toString(Proximity::unknown), "unknown");
  EXPECT_EQ(toString(Proximity::immediate), "immediate");
  EXPECT_EQ(toString(Proximity::near), "near");
  EXPECT_EQ(toString(Proximity::far), "far");
  // A number outside the enumerators must still give a text.
  EXPECT_EQ(toString(static_cast<Proximity>(7)), "unknown");
  EXPECT_EQ(static_cast<int>(Proximity::far), 3);
}

}  // namespace
}  // namespace zanthe
