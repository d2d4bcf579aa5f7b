/*
 * Checks which points and shapes a BoundingBox holds or overlaps, and what it derives from its
 * corners. Point tests and box tests follow different rules at the sides, so each has its own
 * table of borderline cases. Several questions are asked both directly and through a Geometry
 * wrapper, and the two answers have to agree. Boxes with swapped corners and empty boxes must
 * still give definite answers.
 */
#include "geometry/BoundingBox.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "geometry/Geometry.hpp"
#include "testing/CapturingLogListener.hpp"

namespace zanthe {
namespace {

// Corners go in north-east first, and a GeoPoint takes longitude before latitude: this box spans
// longitudes 10 to 11 and latitudes 20 to 21.
const BoundingBox kBox(GeoPoint(11, 21), GeoPoint(10, 20));

// The west and south sides belong to the box, the east and north sides do not, so a point on a
// side shared by two neighbours is held by just one of them.
TEST(BoundingBoxTest, PointTestIsHalfOpen) {
  const struct {
    GeoPoint point;
    bool inside;
  } cases[] = {
      {GeoPoint(10, 20), true},    {GeoPoint(10.5, 20.5), true}, {GeoPoint(11, 20.5), false},
      {GeoPoint(10.5, 21), false}, {GeoPoint(11, 21), false},    {GeoPoint(9.99, 20.5), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kBox.intersects(c.point), c.inside) << c.point.description();
    EXPECT_EQ(kBox.intersects(Geometry(c.point)), c.inside) << c.point.description();
  }
  // With both sides at 5, a point at 5 passes the closed side but fails the open one, so a box of
  // no size does not hold even its own corner.
  const BoundingBox zero(GeoPoint(5, 5), GeoPoint(5, 5));
  EXPECT_FALSE(zero.intersects(GeoPoint(5, 5)));
}

TEST(BoundingBoxTest, BoxOverlapIsStrictAndSymmetric) {
  const struct {
    BoundingBox other;
    bool overlaps;
  } cases[] = {
      {BoundingBox(GeoPoint(12, 21), GeoPoint(11, 20)), false},         // shared east edge
      {BoundingBox(GeoPoint(12, 22), GeoPoint(11, 21)), false},         // shared corner
      {BoundingBox(GeoPoint(11.5, 20.5), GeoPoint(10.9, 20.4)), true},  // positive overlap
      {kBox, true},
      {BoundingBox(GeoPoint(10.5, 20.5), GeoPoint(10.5, 20.5)), true},  // zero size, inside
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kBox.intersects(c.other), c.overlaps) << c.other.description();
    EXPECT_EQ(c.other.intersects(kBox), c.overlaps) << c.other.description();
    EXPECT_EQ(kBox.intersects(Geometry(c.other)), c.overlaps) << c.other.description();
  }
}

TEST(BoundingBoxTest, DerivedValues) {
  const auto corners = kBox.points();
  ASSERT_EQ(corners.size(), 4u);
  EXPECT_EQ(corners[0], GeoPoint(11, 21));
  EXPECT_EQ(corners[1], GeoPoint(11, 20));
  EXPECT_EQ(corners[2], GeoPoint(10, 20));
  EXPECT_EQ(corners[3], GeoPoint(10, 21));
  // The centre averages raw longitudes, (190 + 170) / 2 = 180, which works because the east side
  // runs past 180 instead of wrapping.
  EXPECT_EQ(BoundingBox(GeoPoint(190, 1), GeoPoint(170, -1)).centre(), GeoPoint(180, 0));
  EXPECT_EQ(kBox.smallestCrossSectionalDistance(),
            GeoPoint(11, 21).distanceTo(GeoPoint(10, 21)));  // the north edge is the shorter
  EXPECT_EQ(kBox.description(),
            "BoundingBox(northEast:GeoPoint(longitude:11.0, latitude:21.0), "
            "southWest:GeoPoint(longitude:10.0, latitude:20.0))");
}

TEST(BoundingBoxTest, SwappedCornersAreKeptReportedAndHoldNoPoint) {
  LogCapture capture;
  const BoundingBox swapped(GeoPoint(10, 20), GeoPoint(11, 21));
  EXPECT_THAT(capture.messages(BoundingBox::kLogScope),
              testing::ElementsAre(BoundingBox::kInvalidCoordinatesMessage));
  // Decoding the same swapped corners through unchecked must add no message, so the count below
  // stays at the one from the constructor.
  const BoundingBox decoded = BoundingBox::unchecked(GeoPoint(10, 20), GeoPoint(11, 21));
  EXPECT_EQ(decoded.north(), 20.0);
  EXPECT_EQ(capture.messages(BoundingBox::kLogScope).size(), 1u);
  EXPECT_EQ(swapped.northEast(), GeoPoint(10, 20));
  EXPECT_EQ(swapped.southWest(), GeoPoint(11, 21));
  EXPECT_FALSE(swapped.intersects(GeoPoint(10.5, 20.5)));
}

TEST(BoundingBoxTest, EmptyBoxHoldsNothingAndOverlapsNothing) {
  const BoundingBox empty = BoundingBox::empty();
  EXPECT_FALSE(empty.intersects(GeoPoint(0, 0)));
  EXPECT_FALSE(empty.intersects(kBox));
  EXPECT_FALSE(kBox.intersects(empty));
}

TEST(BoundingBoxTest, TranslateMovesBothCorners) {
  const BoundingBox moved = kBox.translate(1000, 0);
  EXPECT_EQ(moved.northEast(), GeoPoint(11, 21).translate(1000, 0));
  EXPECT_EQ(moved.southWest(), GeoPoint(10, 20).translate(1000, 0));
}

TEST(BoundingBoxTest, OtherShapesAnswerForThemselves) {
  const Polygon inside({GeoPoint(10.2, 20.2), GeoPoint(10.4, 20.2), GeoPoint(10.4, 20.4)});
  // The centre lies 0.001° (about 111 m) south of the box, so only the 1000 m radius brings the
  // circle in; the far one is a whole degree, about 111 km, away.
  const GeoCircle near(GeoPoint(10.5, 19.999), 1000);
  const GeoCircle far(GeoPoint(10.5, 19), 1000);
  EXPECT_TRUE(kBox.intersects(Geometry(inside)));
  EXPECT_EQ(kBox.intersects(Geometry(near)), near.intersects(Geometry(kBox)));
  EXPECT_TRUE(kBox.intersects(Geometry(near)));
  EXPECT_FALSE(kBox.intersects(Geometry(far)));
}

}  // namespace
}  // namespace zanthe
