/*
 * Checks the function that looks for a reason why a shape cannot be on the earth, using one table
 * of shapes and the exact text expected for each.
 */
#include "geometry/GeometryValidity.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace zanthe {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(GeometryValidityTest, NamesTheFirstFaultOfAShape) {
  struct Case {
    const char* what;
    Geometry geometry;
    // Unset means that nothing is wrong with the shape; otherwise the whole text must match,
    // including how the number is written.
    std::optional<std::string> fault;
  };
  // The limits themselves are allowed: longitude -180, latitude 90 and radius 0 all pass, while
  // -90.5 does not. Being finite is tested before the range, so an infinite longitude is reported
  // as not finite rather than as beyond 180. For polygons and lines a single bad vertex is enough,
  // wherever it stands.
  const Case cases[] = {
      {"point", GeoPoint(13.4, 52.5), std::nullopt},
      {"pole and antimeridian", GeoPoint(-180, 90), std::nullopt},
      {"circle of radius 0", GeoCircle(GeoPoint(0, 0), 0), std::nullopt},
      {"polygon", Polygon({GeoPoint(0, 0), GeoPoint(0, 1), GeoPoint(1, 1)}), std::nullopt},
      {"line", GeoLine(GeoPoint(0, 0), GeoPoint(1, 1)), std::nullopt},
      {"box", BoundingBox(GeoPoint(1, 1), GeoPoint(0, 0)), std::nullopt},
      {"latitude 200", GeoCircle(GeoPoint(13.4, 200), 50), "latitude 200.0 is beyond the poles"},
      {"longitude 3e52", GeoCircle(GeoPoint(3e52, 2), 0), "longitude 3e+52 is beyond ±180"},
      {"negative radius", GeoCircle(GeoPoint(0, 0), -50),
       "radius -50.0 is not a finite number of metres at or above 0"},
      {"NaN radius", GeoCircle(GeoPoint(0, 0), kNaN),
       "radius nan is not a finite number of metres at or above 0"},
      {"infinite radius", GeoCircle(GeoPoint(0, 0), kInfinity),
       "radius inf is not a finite number of metres at or above 0"},
      {"NaN coordinate", GeoPoint(kNaN, 0), "coordinate (nan, 0.0) is not finite"},
      {"empty ring", Polygon(std::vector<GeoPoint>{}), "the shape has no vertex"},
      {"polygon vertex beyond the pole",
       Polygon({GeoPoint(0, 0), GeoPoint(0, -90.5), GeoPoint(1, 1)}),
       "latitude -90.5 is beyond the poles"},
      {"line end at infinity", GeoLine(GeoPoint(0, 0), GeoPoint(kInfinity, 0)),
       "coordinate (inf, 0.0) is not finite"},
  };
  for (const auto& c : cases) EXPECT_EQ(geometryFault(c.geometry), c.fault) << c.what;
}

}  // namespace
}  // namespace zanthe
