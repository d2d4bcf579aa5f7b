/*
 * Checks that Geometry passes each question on to the shape it holds and returns that shape's own
 * answer. Mixed pairs are asked in both orders, and distances and hashes are compared exactly with
 * those of the bare shapes. Identity is tested with a table, and enclosure with a case that ends
 * the process.
 */
#include "geometry/Geometry.hpp"

#include <limits>

#include <gtest/gtest.h>

namespace zanthe {
namespace {

const Polygon kSquare({GeoPoint(0, 0), GeoPoint(0, 1), GeoPoint(1, 1), GeoPoint(1, 0)});

TEST(GeometryTest, DispatchesToTheHeldShape) {
  const Geometry point = GeoPoint(0.5, 0.5);
  const Geometry square = kSquare;
  const Geometry circle = GeoCircle(GeoPoint(0.5, 0.5), 10);
  const Geometry line = GeoLine(GeoPoint(0.2, 0.2), GeoPoint(0.3, 0.3));
  EXPECT_TRUE(point.intersects(square));
  EXPECT_TRUE(square.intersects(point));
  EXPECT_TRUE(circle.intersects(square));
  EXPECT_TRUE(line.intersects(square));
  EXPECT_TRUE(circle.isEnclosedBy(square));
  EXPECT_EQ(point.distanceTo(square), kSquare.distanceTo(GeoPoint(0.5, 0.5)));
  EXPECT_EQ(square.distanceTo(point), point.distanceTo(square));
  // A circle's distance is that of its centre less its radius, here 10 m.
  EXPECT_EQ(circle.distanceTo(square), point.distanceTo(square) - 10);
  // The hash is the held shape's own, with nothing added for the kind.
  EXPECT_EQ(square.hashValue(), kSquare.hashValue());
  EXPECT_EQ(circle.hashValue(), GeoCircle(GeoPoint(0.5, 0.5), 10).hashValue());
  EXPECT_EQ(square.centre(), GeoPoint(0.5, 0.5));
  // For a circle this is the diameter, 2 * 10.
  EXPECT_EQ(circle.smallestCrossSectionalDistance(), 20);
  EXPECT_EQ(square.boundingBox().northEast(), GeoPoint(1, 1));
  EXPECT_EQ(square.description(), kSquare.description());
  EXPECT_TRUE(line.translate(10, 0).is<GeoLine>());
  // Null for a shape without a polygonal form, so callers must test the pointer before using it.
  EXPECT_EQ(circle.polygonal(), nullptr);
  EXPECT_NE(square.polygonal(), nullptr);
}

TEST(GeometryTest, IdenticalOnlyForTheSameKindAndCoordinates) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Polygon square = kSquare;
  // Kind, coordinates and their order all count: a point differs from a circle of radius 0 at the
  // same place, and a line from its reverse. A NaN coordinate equals nothing, so such a point is
  // not even identical to its like.
  struct Case {
    const char* name;
    Geometry a, b;
    bool identical;
  } cases[] = {
      {"same polygon", kSquare, square, true},
      {"a vertex moved", kSquare,
       Polygon({GeoPoint(0, 0), GeoPoint(0, 1), GeoPoint(1, 1), GeoPoint(1, 0.5)}), false},
      {"a vertex fewer", kSquare, Polygon({GeoPoint(0, 0), GeoPoint(0, 1), GeoPoint(1, 1)}), false},
      {"same circle", GeoCircle(GeoPoint(1, 2), 10), GeoCircle(GeoPoint(1, 2), 10), true},
      {"other radius", GeoCircle(GeoPoint(1, 2), 10), GeoCircle(GeoPoint(1, 2), 11), false},
      {"point against circle", GeoPoint(1, 2), GeoCircle(GeoPoint(1, 2), 0), false},
      {"line against its reverse", GeoLine(GeoPoint(0, 0), GeoPoint(1, 1)),
       GeoLine(GeoPoint(1, 1), GeoPoint(0, 0)), false},
      {"line against a polygon of its ends", GeoLine(GeoPoint(0, 0), GeoPoint(1, 1)),
       Polygon({GeoPoint(0, 0), GeoPoint(1, 1)}), false},
      {"a NaN coordinate", GeoPoint(nan, 2), GeoPoint(nan, 2), false},
  };
  for (const auto& c : cases) {
    // Asked both ways round, since the answer must not depend on which shape is the receiver.
    EXPECT_EQ(c.a.isIdenticalTo(c.b), c.identical) << c.name;
    EXPECT_EQ(c.b.isIdenticalTo(c.a), c.identical) << c.name;
  }
}

TEST(GeometryDeathTest, OnlyCirclesAnswerEnclosure) {
  const Geometry point = GeoPoint(10, 50);
  // A point cannot be asked whether it is enclosed: the process ends with a message naming both
  // shapes. The parentheses are escaped because the text is matched as a regular expression.
  EXPECT_DEATH(point.isEnclosedBy(Geometry(kSquare)),
               "Unable to compute if GeoPoint\\(longitude:10.0, latitude:50.0\\) is enclosed by "
               "Polygon\\(points:");
}

}  // namespace
}  // namespace zanthe
