/*
 * Exercises polygons, open lines and boxes through their edges, on small shapes given in degrees
 * with distances in metres. The smaller checks come first (edge lists, hashes, point containment),
 * then distances and intersections, which depend on them. Pairs of shapes are mostly tested in
 * both directions, because a check that looks only at one shape's vertices can miss a meeting that
 * the other direction finds. Shapes without edges have their own expected results: no
 * intersection, and kNoDistance as the distance.
 */
#include "geometry/Polygonal.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "geometry/Geometry.hpp"

namespace zanthe {
namespace {

// Corners (longitude, latitude) (0, 0), (0, 1), (1, 1), (1, 0).
const Polygon kSquare({GeoPoint(0, 0), GeoPoint(0, 1), GeoPoint(1, 1), GeoPoint(1, 0)});

TEST(PolygonalTest, EdgesOfEachShape) {
  const GeoPoint a(0, 0), b(1, 0), c(1, 1);
  const auto triangle = Polygon({a, b, c}).edges();
  ASSERT_EQ(triangle.size(), 3u);
  EXPECT_EQ(triangle[0].start(), a);
  EXPECT_EQ(triangle[0].end(), b);
  EXPECT_EQ(triangle[1].end(), c);
  EXPECT_EQ(triangle[2].start(), c);
  EXPECT_EQ(triangle[2].end(), a);
  const auto segment = GeoLine(a, b).edges();
  ASSERT_EQ(segment.size(), 1u);
  EXPECT_EQ(segment[0].end(), b);
  // The ring closes itself: three points give three edges, the last running from c back to a,
  // while a line of two points stays open with one.
  EXPECT_EQ(BoundingBox(c, a).edges().size(), 4u);
  EXPECT_TRUE(Polygon({a}).edges().empty());
  EXPECT_EQ(Polygon({a}).distanceTo(GeoPoint(5, 5)), kNoDistance);
}

TEST(PolygonalTest, HashIgnoresOrderAndCancelsPairs) {
  const GeoPoint a(0, 0), b(1, 0), c(1, 1);
  EXPECT_EQ(Polygon({a, b, c}).hashValue(), Polygon({c, a, b}).hashValue());
  EXPECT_EQ(GeoLine(a, b).hashValue(), GeoLine(b, a).hashValue());
  // The point listed twice drops out of the hash, so a, b, a hashes like b alone.
  EXPECT_EQ(Polygon({a, b, a}).hashValue(), b.hashValue());
}

TEST(PolygonalTest, AreaPointTestUsesHalfOpenBoxThenWinding) {
  const struct {
    GeoPoint point;
    bool inside;
  } cases[] = {
      {GeoPoint(0.5, 0.5), true}, {GeoPoint(0.5, 1.0), false}, {GeoPoint(1.0, 0.5), false},
      {GeoPoint(2, 2), false},    {GeoPoint(0.1, 0.9), true},
  };
  // (0.5, 1.0) and (1.0, 0.5) lie on the north and east sides and count as outside, since the box
  // excludes its upper bounds.
  for (const auto& c : cases) {
    EXPECT_EQ(kSquare.intersects(c.point), c.inside) << c.point.description();
    EXPECT_EQ(c.point.intersects(Geometry(kSquare)), c.inside) << c.point.description();
  }
  // Inside the box but outside the ring.
  const Polygon triangle({GeoPoint(0, 0), GeoPoint(1, 0), GeoPoint(1, 1)});
  // The slanted side runs where latitude equals longitude, so (0.2, 0.8) falls above it and (0.8,
  // 0.2) below, within the triangle.
  EXPECT_FALSE(triangle.intersects(GeoPoint(0.2, 0.8)));
  EXPECT_TRUE(triangle.intersects(GeoPoint(0.8, 0.2)));
}

TEST(PolygonalTest, OpenPathHoldsOnlyPointsOnIt) {
  const GeoLine line(GeoPoint(0, 0), GeoPoint(0, 1));
  EXPECT_TRUE(line.intersects(GeoPoint(0, 0)));
  // One millimetre off the path is already outside; a line encloses no area.
  const GeoPoint eastOfMiddle = GeoPoint(0, 0.5).translate(0.001, 90);
  EXPECT_FALSE(line.intersects(eastOfMiddle));
}

TEST(PolygonalTest, DistanceToPointIsMeasuredToEdges) {
  const GeoPoint middle(0.5, 0.5);
  double nearest = kNoDistance;
  for (const auto& edge : kSquare.edges()) nearest = std::min(nearest, edge.distanceTo(middle));
  EXPECT_EQ(kSquare.distanceTo(middle), nearest);
  // An inner point is not at distance zero: half a degree is about 55.6 km, hence the bound of
  // 50000.
  EXPECT_GT(kSquare.distanceTo(middle), 50000);
}

TEST(PolygonalTest, CircleTestTouchesAtExactlyTheRadius) {
  const GeoPoint centre(1.5, 0.5);
  const double toEdge = kSquare.distanceTo(centre);
  EXPECT_TRUE(kSquare.intersects(GeoCircle(centre, toEdge)));
  EXPECT_FALSE(kSquare.intersects(GeoCircle(centre, toEdge - 1)));
  // This circle is far too small to reach a side, so it meets the square only because its centre
  // lies inside.
  EXPECT_TRUE(kSquare.intersects(GeoCircle(GeoPoint(0.5, 0.5), 0.001)));
}

TEST(PolygonalTest, PolygonalIntersectionIsSymmetric) {
  const Polygon large({GeoPoint(-1, -1), GeoPoint(-1, 2), GeoPoint(2, 2), GeoPoint(2, -1)});
  const Polygon neighbour({GeoPoint(1, 0), GeoPoint(1, 1), GeoPoint(2, 1), GeoPoint(2, 0)});
  const GeoLine inside(GeoPoint(0.2, 0.3), GeoPoint(0.7, 0.6));
  const GeoLine across(GeoPoint(0.5, -1), GeoPoint(0.5, 2));
  const GeoLine xLeft(GeoPoint(0, 0), GeoPoint(1, 1)), xRight(GeoPoint(0, 1), GeoPoint(1, 0));
  const struct {
    // References to the common base let polygons and lines share one table; the shapes they name
    // must outlive it.
    const Polygonal& a;
    const Polygonal& b;
    bool meet;
  } cases[] = {
      {large, kSquare, true},       // one wholly inside the other
      {kSquare, neighbour, false},  // one shared side only
      {kSquare, inside, true},      // a device segment inside a fence
      {kSquare, across, true},      // crossing edges, no vertex inside
      {xLeft, xRight, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a.intersects(c.b), c.meet) << c.a.description() << " / " << c.b.description();
    EXPECT_EQ(c.b.intersects(c.a), c.meet) << c.b.description() << " / " << c.a.description();
  }
}

TEST(PolygonalTest, DistanceBetweenShapesTakesBothDirectionsAndCrossings) {
  const GeoLine across(GeoPoint(0.5, -1), GeoPoint(0.5, 2));
  // Both ends of the line are about 111 km from the square, so zero can only come from detecting
  // the crossing, not from vertex distances.
  EXPECT_EQ(kSquare.distanceTo(across), 0.0);
  EXPECT_EQ(across.distanceTo(kSquare), 0.0);
  EXPECT_EQ(Geometry(across).distanceTo(Geometry(kSquare)), 0.0);

  // The segment's vertices are far from the square's edges, but the square's corner (1, 1) is
  // close to the segment.
  const GeoLine nearCorner(GeoPoint(1.1, -3), GeoPoint(1.1, 3));
  const double expected = nearCorner.distanceTo(GeoPoint(1, 1));
  // A tenth of a degree is roughly 11.1 km here, just under the bound.
  EXPECT_LT(expected, 12000);
  for (const auto& vertex : nearCorner.points()) EXPECT_GT(kSquare.distanceTo(vertex), 100000);
  EXPECT_EQ(kSquare.distanceTo(nearCorner), expected);
  EXPECT_EQ(nearCorner.distanceTo(kSquare), expected);
}

TEST(PolygonalTest, EmptyPolygonIntersectsNothing) {
  const Polygon empty({});
  const BoundingBox box = empty.boundingBox();
  EXPECT_FALSE(box.intersects(GeoPoint(0, 0)));
  EXPECT_FALSE(empty.intersects(GeoPoint(0, 0)));
  // A radius of 1e9 metres exceeds the Earth's circumference, so even a circle covering the whole
  // globe must not meet an empty polygon.
  EXPECT_FALSE(empty.intersects(GeoCircle(GeoPoint(0, 0), 1e9)));
  EXPECT_FALSE(empty.intersects(kSquare));
  EXPECT_FALSE(kSquare.intersects(empty));
  EXPECT_FALSE(Geometry(BoundingBox(GeoPoint(1, 1), GeoPoint(-1, -1))).intersects(Geometry(empty)));
  EXPECT_FALSE(GeoCircle(GeoPoint(0, 0), 1e9).isEnclosedBy(empty));
  EXPECT_EQ(empty.distanceTo(GeoPoint(0, 0)), kNoDistance);
}

}  // namespace
}  // namespace zanthe
