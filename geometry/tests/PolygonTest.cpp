/*
 * Checks a polygon's centre, box, edges, translation and narrowest width on small rings whose
 * answers can be worked out by hand. Rings with no vertex or just one come first, as they have no
 * edges to measure.
 */
#include "geometry/Polygon.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/BoundingBox.hpp"
#include "geometry/GeoLine.hpp"

namespace zanthe {
namespace {

TEST(PolygonTest, EmptyAndSinglePoint) {
  const Polygon empty({});
  // The centre of no vertices is NaN in both coordinates. NaN never equals itself, so isnan is
  // used and not a comparison of points.
  EXPECT_TRUE(std::isnan(empty.centre().longitude()) && std::isnan(empty.centre().latitude()));
  EXPECT_EQ(empty.smallestCrossSectionalDistance(), kNoDistance);
  EXPECT_TRUE(empty.edges().empty());
  EXPECT_EQ(empty.description(), "Polygon(points:[])");
  EXPECT_TRUE(empty.translate(100, 0).points().empty());

  const Polygon single({GeoPoint(10, 20)});
  EXPECT_EQ(single.centre(), GeoPoint(10, 20));
  EXPECT_EQ(single.boundingBox().northEast(), GeoPoint(10, 20));
  EXPECT_EQ(single.boundingBox().southWest(), GeoPoint(10, 20));
  // One vertex has a centre and a box but no width, so the answer is the same as for an empty
  // ring.
  EXPECT_EQ(single.smallestCrossSectionalDistance(), kNoDistance);
}

TEST(PolygonTest, CentreAndBox) {
  const Polygon square({GeoPoint(0, 0), GeoPoint(0, 1), GeoPoint(1, 1), GeoPoint(1, 0)});
  EXPECT_EQ(square.centre(), GeoPoint(0.5, 0.5));
  EXPECT_EQ(square.boundingBox().northEast(), GeoPoint(1, 1));
  EXPECT_EQ(square.boundingBox().southWest(), GeoPoint(0, 0));
  // The centre is the plain mean of the vertices as listed, so a repeated first vertex pulls it
  // over: 2/5 = 0.4 instead of 2/4 = 0.5.
  const Polygon closed(
      {GeoPoint(0, 0), GeoPoint(0, 1), GeoPoint(1, 1), GeoPoint(1, 0), GeoPoint(0, 0)});
  EXPECT_EQ(closed.centre(), GeoPoint(0.4, 0.4));

  // The box takes the smallest and largest raw longitudes. A ring 2 degrees wide across the
  // antimeridian thus gets a box from -179 to 179.
  const Polygon dateLine(
      {GeoPoint(179, 0), GeoPoint(-179, 0), GeoPoint(-179, 1), GeoPoint(179, 1)});
  EXPECT_EQ(dateLine.boundingBox().west(), -179.0);
  EXPECT_EQ(dateLine.boundingBox().east(), 179.0);
  EXPECT_EQ(square.description(),
            "Polygon(points:[GeoPoint(longitude:0.0, latitude:0.0), GeoPoint(longitude:0.0, "
            "latitude:1.0), GeoPoint(longitude:1.0, latitude:1.0), GeoPoint(longitude:1.0, "
            "latitude:0.0)])");
}

TEST(PolygonTest, TranslateMovesEveryVertex) {
  const Polygon square({GeoPoint(0, 0), GeoPoint(0, 1), GeoPoint(1, 1), GeoPoint(1, 0)});
  // Moving by 0 m must return exactly the same coordinates, whatever the bearing. Both results are
  // kept in variables, so they stay alive while their points are read.
  const Polygon stillPolygon = square.translate(0, 45);
  const Polygon northPolygon = square.translate(1000, 0);
  const auto still = stillPolygon.points();
  const auto north = northPolygon.points();
  for (std::size_t i = 0; i < square.points().size(); ++i) {
    EXPECT_EQ(still[i], square.points()[i]);
    // Every vertex moves by the full 1000 m, to within a micrometre.
    EXPECT_NEAR(square.points()[i].distanceTo(north[i]), 1000, 1e-6);
    EXPECT_GT(north[i].latitude(), square.points()[i].latitude());
  }
}

TEST(PolygonTest, SmallestCrossSectionalDistance) {
  // 1 km by 100 m, near the equator.
  const GeoPoint origin(0, 0);
  const GeoPoint east = origin.translate(1000, 90);
  const Polygon rectangle({origin, east, east.translate(100, 0), origin.translate(100, 0)});
  // The ring is 1000 m long and 100 m wide, and the smaller of the two is the answer.
  EXPECT_NEAR(rectangle.smallestCrossSectionalDistance(), 100, 0.01);

  // The third vertex is only about 1.1 m north of the line between the other two, which are about
  // 1.1 km apart.
  const GeoPoint a(0, 0), b(0.01, 0), c(0.005, 0.00001);  // one very short height
  const Polygon flat({a, b, c});
  // For a triangle the width is the smallest distance from a vertex to the opposite side, and it
  // must match to the last bit.
  const double expected = std::min(
      {GeoLine(a, b).distanceTo(c), GeoLine(b, c).distanceTo(a), GeoLine(c, a).distanceTo(b)});
  EXPECT_EQ(flat.smallestCrossSectionalDistance(), expected);
  EXPECT_LE(expected, a.distanceTo(c));
}

}  // namespace
}  // namespace zanthe
