#include "legacy/rules/geometry/QLGeometryFunctions.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace zanthe {
namespace {

constexpr double kOneDegreeMetres = 6.371e6 * kQLPi / 180;  // 111 194.9 m

TEST(QLGeometryFunctionsTest, HaversineDistances) {
  struct Case {
    const char* name;
    QLPoint a, b;
    double metres;
  };
  const Case cases[] = {
      {"same point", QLPoint(10, 50), QLPoint(10, 50), 0},
      {"one degree of latitude", QLPoint(10, 0), QLPoint(10, 1), kOneDegreeMetres},
      {"across the antimeridian", QLPoint(179.5, 0), QLPoint(-179.5, 0), kOneDegreeMetres},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(QLHaversineDistancePoints(c.a, c.b), c.metres, 1e-6) << c.name;
    EXPECT_NEAR(QLHaversineDistanceCoords(c.a.coordinate(), c.b.coordinate()), c.metres, 1e-6)
        << c.name;
  }
  EXPECT_NEAR(kOneDegreeMetres, 111194.9, 0.05);
}

TEST(QLGeometryFunctionsTest, BearingEastAcrossTheAntimeridian) {
  EXPECT_NEAR(QLBearingRadians(QLPoint(179.5, 0), QLPoint(-179.5, 0)), kQLHalfPi, 1e-12);
  EXPECT_EQ(QLBearingRadians(QLPoint(3, 4), QLPoint(3, 4)), 0.0);
}

TEST(QLGeometryFunctionsTest, NormalizeRadians) {
  struct Case {
    double in, out;
  };
  const Case cases[] = {{0, kQLTwoPi},
                        {kQLTwoPi, 0},
                        {-kQLHalfPi, kQLThreeHalfPi},
                        {kQLPi, kQLPi},
                        {-kQLTwoPi, kQLTwoPi}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(QLNormalizeRadians(c.in), c.out) << c.in;
}

TEST(QLGeometryFunctionsTest, SegmentRegions) {
  const QLPoint start(0, 0), end(1, 0);  // along the equator, eastwards
  struct Case {
    const char* name;
    QLPoint point;
    QLSegmentRegion region;
  };
  const Case cases[] = {
      {"west of the start", QLPoint(-0.5, 0.1), QLSegmentRegion::start},
      {"east of the end", QLPoint(1.5, -0.1), QLSegmentRegion::end},
      {"above the middle", QLPoint(0.5, 0.3), QLSegmentRegion::interior},
      // Abeam of the start (relative bearing π/2): not behind, so inside.
      {"abeam of the start", QLPoint(0, 0.5), QLSegmentRegion::interior},
  };
  for (const Case& c : cases)
    EXPECT_EQ(QLSegmentRegionOfPoint(start, end, c.point), c.region) << c.name;
}

TEST(QLGeometryFunctionsTest, SegmentDistances) {
  const QLPoint start(0, 0), end(1, 0);
  struct Case {
    const char* name;
    QLPoint a, b, point;
    double metres;
    double tolerance;
  };
  const Case cases[] = {
      {"abeam of the start equals the distance from the start", start, end, QLPoint(0, 0.5),
       QLHaversineDistancePoints(start, QLPoint(0, 0.5)), 1e-6},
      {"on the track", start, end, QLPoint(0.5, 0), 0, 1e-9},
      {"the start itself", start, end, start, 0, 0},
      {"the end itself", start, end, end, 0, 0},
      {"beyond the end", start, end, QLPoint(2, 0), kOneDegreeMetres, 1e-6},
      // A zero-length edge has no track; the meridian through it would give about 0 m.
      {"zero-length edge, point far north", start, start, QLPoint(0, 10), 10 * kOneDegreeMetres,
       1e-3},
      {"zero-length edge, point far east", start, start, QLPoint(3, 0), 3 * kOneDegreeMetres, 1e-3},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(QLSegmentDistanceToPoint(c.a, c.b, c.point), c.metres, c.tolerance) << c.name;
  }
}

TEST(QLGeometryFunctionsTest, CrossTrackIsNeverNegative) {
  const QLPoint start(0, 0), end(1, 1);
  for (const QLPoint& p : {QLPoint(0.5, 0.8), QLPoint(0.5, 0.2), QLPoint(-3, -2), QLPoint(2, 2)}) {
    EXPECT_GE(QLCrossTrackDistancePoints(start, end, p), 0.0);
  }
  EXPECT_NEAR(QLCrossTrackDistancePoints(QLPoint(0, 0), QLPoint(1, 0), QLPoint(7, 0)), 0, 1e-9);
}

TEST(QLGeometryFunctionsTest, DestinationIsNotWrapped) {
  const LocationCoordinate2D to =
      QLCoordinateForBearingRadiansDistance({0, 179.9}, kQLHalfPi, 50000);
  EXPECT_GT(to.longitude, 180.0);
  EXPECT_NEAR(to.latitude, 0, 1e-9);
  const LocationCoordinate2D north =
      QLCoordinateForBearingDegreesDistance({0, 0}, 0, kOneDegreeMetres);
  EXPECT_NEAR(north.latitude, 1, 1e-9);
}

// A point `metres` along the great circle that leaves Berlin north-east (bearing 40 degrees).
QLPoint alongSlant(double metres) {
  const LocationCoordinate2D c = QLCoordinateForBearingDegreesDistance({52.5, 13.4}, 40, metres);
  return QLPoint(c);
}

struct CrossingCase {
  const char* name;
  QLPoint a1, a2, b1, b2;
  std::optional<QLPoint> crossing;
};

void PrintTo(const CrossingCase& c, std::ostream* os) {
  *os << c.name;
}

class QLIntersectionPointTest : public ::testing::TestWithParam<CrossingCase> {};

TEST_P(QLIntersectionPointTest, Crossing) {
  const CrossingCase& c = GetParam();
  const auto found = QLIntersectionPoint(c.a1, c.a2, c.b1, c.b2);
  ASSERT_EQ(found.has_value(), c.crossing.has_value());
  if (found) {
    EXPECT_NEAR(found->latitude(), c.crossing->latitude(), 1e-9);
    EXPECT_NEAR(found->longitude(), c.crossing->longitude(), 1e-9);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Segments, QLIntersectionPointTest,
    ::testing::Values(
        CrossingCase{"right angles at the origin", QLPoint(-1, 0), QLPoint(1, 0), QLPoint(0, -1),
                     QLPoint(0, 1), QLPoint(0, 0)},
        CrossingCase{"shared end point", QLPoint(0, 0), QLPoint(1, 0), QLPoint(0, 0), QLPoint(0, 1),
                     QLPoint(0, 0)},
        CrossingCase{"meeting outside both", QLPoint(2, -1), QLPoint(2, -0.5), QLPoint(0, 1),
                     QLPoint(1, 1), std::nullopt},
        CrossingCase{"meeting on one segment only", QLPoint(-1, 0), QLPoint(1, 0), QLPoint(0, 1),
                     QLPoint(0, 2), std::nullopt},
        CrossingCase{"zero-length first segment", QLPoint(0, 0), QLPoint(0, 0), QLPoint(-1, 0),
                     QLPoint(1, 0), std::nullopt},
        CrossingCase{"zero-length second segment on the first", QLPoint(-1, 0), QLPoint(1, 0),
                     QLPoint(0, 0), QLPoint(0, 0), std::nullopt},
        // Overlapping segments of one great circle: the first end point lying on the other.
        CrossingCase{"overlap on the equator", QLPoint(0, 0), QLPoint(2, 0), QLPoint(1, 0),
                     QLPoint(3, 0), QLPoint(2, 0)},
        CrossingCase{"overlap on a meridian, second starts inside the first", QLPoint(10, 0),
                     QLPoint(10, 3), QLPoint(10, 1), QLPoint(10, 2), QLPoint(10, 1)},
        CrossingCase{"overlap, first starts inside the second", QLPoint(1, 0), QLPoint(5, 0),
                     QLPoint(0, 0), QLPoint(2, 0), QLPoint(1, 0)},
        CrossingCase{"overlap, reversed direction", QLPoint(0, 0), QLPoint(2, 0), QLPoint(3, 0),
                     QLPoint(1, 0), QLPoint(2, 0)},
        CrossingCase{"one great circle, apart", QLPoint(0, 0), QLPoint(1, 0), QLPoint(2, 0),
                     QLPoint(3, 0), std::nullopt},
        // 11 m segments, side by side 111 m apart: nearly parallel, yet on two great circles.
        CrossingCase{"short parallel segments apart", QLPoint(0, 0), QLPoint(0.0001, 0),
                     QLPoint(0, 0.001), QLPoint(0.0001, 0.001), std::nullopt},
        CrossingCase{"short overlapping segments of a slanted great circle", alongSlant(0),
                     alongSlant(50), alongSlant(25), alongSlant(75), alongSlant(50)}),
    [](const auto& info) {
      std::string name = info.param.name;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

}  // namespace
}  // namespace zanthe
