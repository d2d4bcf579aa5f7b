/*
 * Checks bounding boxes made from two corners, their split into quarters, and the shifting of
 * polygons and lines by a bearing and a distance. Expected boxes are written out by hand, while
 * the shifted shapes are compared with vertices moved one by one and with a polygon built afresh
 * from them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "legacy/rules/geometry/QLGeometryFunctions.hpp"
#include "legacy/rules/geometry/QLPolygonal.hpp"

namespace zanthe {
namespace {

TEST(QLShapeMembersTest, BoxFromTheTwoEastCornersHasNoWidth) {
  struct Case {
    const char* name;
    LocationCoordinate2D northEast, southEast;  // latitude, longitude
  } cases[] = {
      {"corners on one meridian", {51, 10}, {50, 10}},
      {"south-east longitude is not read", {51, 10}, {50, 9}},
  };
  for (const auto& c : cases) {
    // West and east both take the longitude of the first corner: (51, 10) with (50, 9) still gives
    // 10 for each.
    const QLBoundingBox box = QLBoundingBox::fromNorthEastCoordinate(c.northEast, c.southEast);
    EXPECT_EQ(box, QLBoundingBox(51, 10, 50, 10)) << c.name;  // north, west, south, east
    EXPECT_TRUE(box.valid()) << c.name;
    EXPECT_EQ(box.longitudeSpan(), 0) << c.name;
    // Edges count as inside, otherwise a box without width could contain nothing.
    EXPECT_TRUE(box.containsCoordinate({50.5, 10})) << c.name;
    EXPECT_FALSE(box.containsCoordinate({50.5, 9.999})) << c.name;
  }
}

// The quad that raises stop has already been stored, so stopAfter is the exact number returned;
// the default of 4 lets a full split through.
std::vector<QLBoundingBox> quadsOf(const QLBoundingBox& box, int stopAfter = 4) {
  std::vector<QLBoundingBox> quads;
  box.enumerateQuads([&](const QLBoundingBox& quad, bool& stop) {
    quads.push_back(quad);
    stop = static_cast<int>(quads.size()) == stopAfter;
  });
  return quads;
}

TEST(QLShapeMembersTest, QuadsQuarterTheBoxAtItsCentroid) {
  const QLBoundingBox box(2, 0, 0, 4);  // north, west, south, east
  const std::vector<QLBoundingBox> expected{
      QLBoundingBox(2, 0, 1, 2),  // north-west
      QLBoundingBox(2, 2, 1, 4),  // north-east
      QLBoundingBox(1, 2, 0, 4),  // south-east
      QLBoundingBox(1, 0, 0, 2),  // south-west
  };
  const std::vector<QLBoundingBox> quads = quadsOf(box);
  ASSERT_EQ(quads, expected);
  // The union starts from a real quad, so no outside value can widen it, and it must grow back to
  // exactly the original box.
  QLBoundingBox covered = quads.front();
  for (const QLBoundingBox& quad : quads) covered = covered.unionedWith(quad);
  EXPECT_EQ(covered, box);

  EXPECT_EQ(quadsOf(box, 2), std::vector<QLBoundingBox>(expected.begin(), expected.begin() + 2));
  // A box of no size splits into four copies of itself.
  const QLBoundingBox point(1, 1, 1, 1);
  EXPECT_EQ(quadsOf(point), std::vector<QLBoundingBox>(4, point));
}

TEST(QLShapeMembersTest, TranslateVerticesMovesEveryVertexAndTheDerivedValues) {
  const std::vector<QLPoint> vertices{QLPoint(0, 0), QLPoint(1, 0), QLPoint(1, 1)};
  struct Case {
    const char* name;
    double bearingDegrees, metres;
  } cases[] = {{"north", 0, 111194.9}, {"south-west", 225, 5000}, {"nowhere", 90, 0}};
  for (const auto& c : cases) {
    // Shapes are moved in place, so each case needs new ones or the shifts would add up.
    QLPolygon polygon(vertices);
    QLLineString line(vertices);
    QLTranslateVertices(polygon, c.bearingDegrees, c.metres);
    QLTranslateVertices(line, c.bearingDegrees, c.metres);
    std::vector<QLPoint> moved = vertices;
    for (QLPoint& v : moved) v.translateWithBearing(c.bearingDegrees, c.metres);
    EXPECT_EQ(polygon.vertices(), moved) << c.name;
    EXPECT_EQ(line.vertices(), moved) << c.name;
    // The new polygon derives its box and centroid from the moved vertices, so values kept from
    // before the shift would show up here.
    EXPECT_EQ(polygon.boundingBox(), QLPolygon(moved).boundingBox()) << c.name;
    EXPECT_EQ(polygon.centroid(), QLPolygon(moved).centroid()) << c.name;
  }
  QLPolygon empty;
  // With no vertices there is nothing to move, and the call must leave the polygon empty.
  QLTranslateVertices(empty, 0, 1000);
  EXPECT_EQ(empty.vertexCount(), 0u);
}

}  // namespace
}  // namespace zanthe
