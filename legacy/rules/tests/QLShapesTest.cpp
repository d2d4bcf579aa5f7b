/*
 * Checks the map shapes on hand-picked coordinates: edge walks, distances, intersection,
 * enclosure, values derived from vertices, and GeoJSON text. Points are built as (longitude,
 * latitude), boxes as (north, west, south, east), and distances are in metres, with one degree of
 * latitude expected as 111194.9. The edge walk comes first because later tests use it, through
 * edgesOf, as the reference that the faster distance code must match. Two shapes of the same
 * one-degree area, kSquare and kBox, let a polygon and a box be held to the same answers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "legacy/rules/geometry/QLCircle.hpp"
#include "legacy/rules/geometry/QLGeometryFunctions.hpp"
#include "legacy/rules/geometry/QLPolygonal.hpp"

namespace zanthe {
namespace {

using Edge = std::pair<QLPoint, QLPoint>;

// Leaves the stop flag untouched, so the walk runs to its end, and keeps the edges in the order
// visited, which the exact comparisons below depend on.
std::vector<Edge> edgesOf(const QLPolygonal& p) {
  std::vector<Edge> edges;
  QLEnumeratePolygonalEdges(
      p, [&](const QLPoint& a, const QLPoint& b, bool&) { edges.emplace_back(a, b); });
  return edges;
}

// A closed shape of n vertices has n edges, an open one n - 1. So a single vertex gives a polygon
// one zero-length edge but gives a line none, and a line that returns to its first vertex gets no
// extra closing edge: p0, p1, p0 makes two edges.
TEST(QLShapesTest, PolygonalEdges) {
  const QLPoint p0(0, 0), p1(1, 0), p2(1, 1);
  struct Case {
    const char* name;
    std::vector<Edge> edges;
    std::vector<Edge> expected;
  };
  const Case cases[] = {
      {"closed, one vertex", edgesOf(QLPolygon({p0})), {{p0, p0}}},
      {"closed, two vertices", edgesOf(QLPolygon({p0, p1})), {{p0, p1}, {p1, p0}}},
      {"closed, three", edgesOf(QLPolygon({p0, p1, p2})), {{p0, p1}, {p1, p2}, {p2, p0}}},
      {"open, one vertex", edgesOf(QLLineString({p0})), {}},
      {"open, three", edgesOf(QLLineString({p0, p1, p2})), {{p0, p1}, {p1, p2}}},
      {"open, first equals last", edgesOf(QLLineString({p0, p1, p0})), {{p0, p1}, {p1, p0}}},
      {"no vertex", edgesOf(QLPolygon()), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.edges, c.expected) << c.name;
}

TEST(QLShapesTest, EdgeWalksHonourStop) {
  const QLBoundingBox box(1, 0, 0, 1);
  int boxEdges = 0;
  // The flag is set by a comparison made after the count goes up: the first call stores 1 == 2,
  // false, and the second 2 == 2, true, so a third call would show that the flag was ignored.
  QLEnumerateBoxEdges(box,
                      [&](const QLPoint&, const QLPoint&, bool& stop) { stop = ++boxEdges == 2; });
  EXPECT_EQ(boxEdges, 2);  // no third edge, no closing edge
  int all = 0;
  QLEnumerateBoxEdges(box, [&](const QLPoint&, const QLPoint&, bool&) { ++all; });
  EXPECT_EQ(all, 4);

  int polygonEdges = 0;
  QLEnumeratePolygonalEdges(
      QLPolygon({QLPoint(0, 0), QLPoint(1, 0), QLPoint(1, 1)}),
      [&](const QLPoint&, const QLPoint&, bool& stop) { stop = ++polygonEdges == 2; });
  EXPECT_EQ(polygonEdges, 2);  // the closing edge is skipped too
}

// A box and the map overlays' coordinate region (centre and span) describe the same area.
TEST(QLShapesTest, BoxesAndCoordinateRegions) {
  // Regions put latitude first and hold full spans, not half ones. Centre (0, 0) with span (2, 4)
  // reaches 1 degree north and south and 2 degrees west and east, hence the box (1, -2, -1, 2).
  struct Case {
    const char* name;
    QLCoordinateRegion region;
    QLBoundingBox box;
  } cases[] = {
      {"centred on the origin", {{0, 0}, {2, 4}}, QLBoundingBox(1, -2, -1, 2)},
      {"off the origin", {{50.5, 9.5}, {1, 1}}, QLBoundingBox(51, 9, 50, 10)},
      {"a point", {{10, 20}, {0, 0}}, QLBoundingBox(10, 20, 10, 20)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QLBoundingBox(c.region), c.box) << c.name;
    // The way back must also hold for a box without extent, where both spans come out as 0.
    const QLCoordinateRegion back = c.box.coordinateRegion();
    EXPECT_DOUBLE_EQ(back.center.latitude, c.region.center.latitude) << c.name;
    EXPECT_DOUBLE_EQ(back.center.longitude, c.region.center.longitude) << c.name;
    EXPECT_DOUBLE_EQ(back.span.latitudeDelta, c.region.span.latitudeDelta) << c.name;
    EXPECT_DOUBLE_EQ(back.span.longitudeDelta, c.region.span.longitudeDelta) << c.name;
  }
}

// Neighbouring corners must agree in latitude or longitude, the last with the first too, so the
// list runs round the outline. This box is 1 degree high and 4 wide, so a step across the diagonal
// would differ in both and fail.
TEST(QLShapesTest, BoxCornersShareSides) {
  const QLBoundingBox box(2, -1, 1, 3);
  const auto& v = box.vertices();
  for (std::size_t i = 0; i < v.size(); ++i) {
    const QLPoint& a = v[i];
    const QLPoint& b = v[(i + 1) % v.size()];
    EXPECT_TRUE(a.latitude() == b.latitude() || a.longitude() == b.longitude()) << i;
  }
}

// Counter-clockwise from the south-west corner; the closing edge, (0, 1) to (0, 0), is the west
// side.
const QLPolygon kSquare({QLPoint(0, 0), QLPoint(1, 0), QLPoint(1, 1), QLPoint(0, 1)});
const QLBoundingBox kBox(1, 0, 0, 1);

TEST(QLShapesTest, OutlineDistancesToPoints) {
  // On an edge: exactly 0 for a polygonal; the computed value for a box.
  EXPECT_EQ(kSquare.distanceToPoint(QLPoint(0.5, 0)), 0.0);
  EXPECT_EQ(kSquare.distanceToPoint(QLPoint(1, 0.3)), 0.0);
  const double onBoxEdge = kBox.distanceToPoint(QLPoint(1, 0.3));
  EXPECT_GE(onBoxEdge, 0.0);
  EXPECT_LT(onBoxEdge, 1e-6);
  // Outside: the nearest edge.
  EXPECT_NEAR(kSquare.distanceToPoint(QLPoint(2, 0.5)), 111194.9, 30);
  // The nearest edge lies on the equator, one degree along a meridian, so 0.1 m is enough
  // tolerance. The case before it runs along latitude 0.5, where a degree of longitude is about 4
  // m shorter, and allows 30 m.
  EXPECT_NEAR(kBox.distanceToPoint(QLPoint(0.5, -1)), 111194.9, 0.1);
  // Inside: still the outline, not 0.
  EXPECT_GT(kSquare.distanceToPoint(QLPoint(0.5, 0.5)), 50000);
  // The centre is half a degree, about 55.6 km, from the edges, so 50000 clearly tells an outline
  // distance from an area distance of 0.
  EXPECT_GT(kBox.distanceToPoint(QLPoint(0.5, 0.5)), 50000);
  // Nothing to measure.
  EXPECT_TRUE(std::isnan(QLPolygon().distanceToPoint(QLPoint(0, 0))));
  // One vertex makes an open line without edges, so the answer is NaN, as for the empty polygon.
  // NaN fails every ordinary comparison, so callers have to test for it.
  EXPECT_TRUE(std::isnan(QLLineString({QLPoint(0, 0)}).distanceToPoint(QLPoint(1, 0))));
}

// A polygonal keeps its edges' bearings and measures each vertex once per point; the distances
// must be exactly those of QLSegmentDistanceToPoint, edge by edge.
TEST(QLShapesTest, KeptEdgeBearingsMeasureAsEachSegmentDoes) {
  std::vector<QLPoint> many;
  for (int i = 0; i < 40; ++i) {  // beyond the vertices measured on the stack
    const double a = i * 2 * M_PI / 40;
    // At 52.5 north a degree of longitude is about 0.61 of a degree of latitude, so half-axes of
    // 0.01 and 0.006 degrees give a nearly round shape, roughly 670 m in radius.
    many.emplace_back(13.4 + 0.01 * std::cos(a), 52.5 + 0.006 * std::sin(a));
  }
  const std::vector<QLPoint> hexagon = {QLPoint(13.4006, 52.5),    QLPoint(13.4003, 52.5003),
                                        QLPoint(13.3997, 52.5003), QLPoint(13.3994, 52.5),
                                        QLPoint(13.3997, 52.4997), QLPoint(13.4003, 52.4997)};
  std::vector<QLPoint> repeated = hexagon;
  // Doubles vertex 1, which leaves seven vertices and an edge with no direction of its own.
  repeated.insert(repeated.begin() + 2, repeated[1]);  // a zero-length edge
  const struct {
    const char* name;
    std::vector<QLPoint> vertices;
  } cases[] = {{"hexagon", hexagon},
               {"zero-length edge", repeated},
               {"one vertex", {hexagon[0]}},
               {"forty vertices", many}};
  // In order: the hexagon's centre, its first vertex, a point close to the first of the forty
  // vertices, a far point, and the middle of the hexagon's first edge.
  const std::vector<QLPoint> probes = {QLPoint(13.4, 52.5), QLPoint(13.4006, 52.5),
                                       QLPoint(13.41, 52.5001), QLPoint(13.3, 52.6),
                                       QLPoint(13.40045, 52.50015)};
  for (const auto& c : cases) {
    const QLPolygon polygon(c.vertices);
    const QLLineString line(c.vertices);
    // Both shapes have the same vertices, so they differ by the closing edge alone. With one
    // vertex the polygon measures one edge and the line none, where two empty lists must match.
    for (const QLPolygonal* shape :
         {static_cast<const QLPolygonal*>(&polygon), static_cast<const QLPolygonal*>(&line)}) {
      for (const QLPoint& p : probes) {
        std::vector<double> expected;
        for (const auto& [a, b] : edgesOf(*shape))
          expected.push_back(QLSegmentDistanceToPoint(a, b, p));
        std::vector<double> measured;
        // Answering false keeps the walk going, so the number and order of the distances are
        // compared as well as their values.
        shape->anyEdgeDistanceTo(p, [&](double d) {
          measured.push_back(d);
          return false;
        });
        // Vectors of doubles compare element by element with ==, so a difference in the last bit
        // fails, and so would a NaN on both sides.
        EXPECT_EQ(measured, expected) << c.name << (shape->isClosed() ? ", closed" : ", open");
      }
    }
  }
}

TEST(QLShapesTest, TwoPassDistances) {
  const QLPolygon far({QLPoint(3, 0), QLPoint(4, 0), QLPoint(4, 1)});
  // The nearest pair is (1, 0) and (3, 0), both on the equator, so the gap is two full degrees.
  EXPECT_NEAR(kSquare.distanceToPolygonal(far), 2 * 111194.9, 50);
  EXPECT_NEAR(far.distanceToPolygonal(kSquare), kSquare.distanceToPolygonal(far), 1e-6);
  EXPECT_NEAR(kBox.distanceToPolygonal(far), kSquare.distanceToPolygonal(far), 1e-6);
  // The gap runs from longitude 1 to 2. At latitude 1 it is about 17 m shorter than on the
  // equator, which the 30 m allow for.
  EXPECT_NEAR(kBox.distanceToBox(QLBoundingBox(1, 2, 0, 3)), 111194.9, 30);
  // Sharing a vertex: within epsilon, but never snapped to 0.
  EXPECT_LE(kSquare.distanceToPolygonal(QLPolygon({QLPoint(1, 1), QLPoint(2, 2), QLPoint(2, 1)})),
            kQLEpsilon);
  // Between two polygonals the mark for no result is a negative number, not the NaN given for a
  // point. A bare "less than the limit" test would take it for very near.
  EXPECT_LT(QLPolygon().distanceToPolygonal(kSquare), 0);  // nothing measured
}

TEST(QLShapesTest, DistancesFromPointsAndCircles) {
  const QLPoint inside(0.5, 0.5);
  // Measured from the point, a shape counts as an area, so inside is 0; kSquare.distanceToPoint
  // for the same point gives the way to the outline, over 50 km.
  EXPECT_EQ(inside.distanceTo(kSquare), 0.0);
  EXPECT_EQ(inside.distanceTo(kBox), 0.0);
  EXPECT_NEAR(QLPoint(0.5, -1).distanceTo(kBox), 111194.9, 0.1);
  const QLCircle circle(QLPoint(0, 0), 1000);
  EXPECT_NEAR(circle.distanceTo(QLPoint(0, 0)), -1000, 1e-9);  // signed inside
  EXPECT_NEAR(QLPoint(0, 1).distanceTo(circle), 111194.9 - 1000, 0.1);
  // Centre distance less both radii: 111194.9 - (1000 + 500).
  EXPECT_NEAR(circle.distanceTo(QLCircle(QLPoint(0, 1), 500)), 111194.9 - 1500, 0.1);
}

TEST(QLShapesTest, CircleAgainstPolygonEdgesIsInclusive) {
  // Centre 50 m west of the square's west edge (the meridian 0).
  const QLPoint centre(QLCoordinateForBearingDegreesDistance({0.5, 0}, 270, 50));
  // The measured distance itself serves as a radius below, because a literal 50 could land on
  // either side of the limit through rounding. The end points follow the order of the square's
  // closing edge, so the same calculation is repeated.
  const double d = QLSegmentDistanceToPoint(QLPoint(0, 1), QLPoint(0, 0), centre);
  ASSERT_NEAR(d, 50, 1e-6);
  struct Case {
    double radius;
    bool hit;
  };
  for (const Case& c : {Case{d, true}, Case{50.001, true}, Case{60, true}, Case{49.9, false}}) {
    EXPECT_EQ(QLCircle(centre, c.radius).intersectsPolygonalEdges(kSquare), c.hit) << c.radius;
  }
  // Inside the polygon, far from every edge.
  const QLCircle small(QLPoint(0.5, 0.5), 100);
  // With a radius of 100 m and the edges some 55 km away, the edge test says no although the
  // circle lies in the square; only the area tests after it say yes.
  EXPECT_FALSE(small.intersectsPolygonalEdges(kSquare));
  EXPECT_FALSE(small.intersectsPolygonalEdges(QLPolygon()));
  EXPECT_TRUE(small.intersects(kSquare));  // wholly inside still touches the area
  EXPECT_TRUE(small.isEnclosedBy(kSquare));
  EXPECT_FALSE(QLCircle(centre, 60).isEnclosedBy(kSquare));
}

TEST(QLShapesTest, Intersections) {
  struct Case {
    const char* name;
    // References keep each shape's own type. Temporaries written straight into the braces of the
    // table live as long as the table, because Case is an aggregate; giving it a constructor would
    // leave these references dangling.
    const QLGeometry& a;
    const QLGeometry& b;
    bool hit;
  };
  const QLPoint inside(0.5, 0.5), outside(3, 3), onEdge(0.5, 0);
  const QLLineString crossing(QLPoint(-1, 0.5), QLPoint(2, 0.5));
  const QLLineString apart(QLPoint(5, 5), QLPoint(6, 6));
  const QLPolygon overlapping({QLPoint(0.5, 0.5), QLPoint(2, 0.5), QLPoint(2, 2)});
  // Surrounds kSquare without touching it, so no edges cross and the hit can only come from a
  // containment check, in both directions.
  const QLPolygon enclosing({QLPoint(-5, -5), QLPoint(5, -5), QLPoint(5, 5), QLPoint(-5, 5)});
  // Crosses only the box's first edge (north-west to north-east).
  const QLLineString throughNorthEdge(QLPoint(0.5, 0.9), QLPoint(0.5, 1.5));
  // The centre is 0.0005 degrees, about 56 m, north of the box's edge, so a radius of 100 m
  // reaches over it.
  const QLCircle nearBox(QLPoint(0.5, 1.0005), 100);
  // 20 m squares, one 30 m north of the other: the edges that face are nearly parallel.
  const QLPolygon south(
      {QLPoint(0, 0), QLPoint(0.00018, 0), QLPoint(0.00018, 0.00018), QLPoint(0, 0.00018)});
  // The gap is 0.00045 - 0.00018 = 0.00027 degrees, about 30 m. Nearly parallel edges make a
  // crossing calculation badly conditioned, and a false hit would show here.
  const QLPolygon north({QLPoint(0, 0.00045), QLPoint(0.00018, 0.00045), QLPoint(0.00018, 0.00063),
                         QLPoint(0, 0.00063)});
  // Mere contact counts as a hit, as with the point on an edge and the boxes with a common side.
  // The circles' centres are about 111195 m apart: radii of 60000 add up to 120000 and meet, radii
  // of 50000 reach only 100000.
  const Case cases[] = {
      {"point in polygon", inside, kSquare, true},
      {"point outside polygon", outside, kSquare, false},
      {"point on polygon edge", onEdge, kSquare, true},
      {"point on line", QLPoint(0.5, 0), QLLineString(QLPoint(-1, 0), QLPoint(2, 0)), true},
      {"point in box", inside, kBox, true},
      {"line crossing polygon", crossing, kSquare, true},
      {"line apart from polygon", apart, kSquare, false},
      {"overlapping polygons", overlapping, kSquare, true},
      {"polygon inside polygon, no crossing", kSquare, enclosing, true},
      {"enclosing polygon around polygon", enclosing, kSquare, true},
      {"line through the box's first edge", throughNorthEdge, kBox, true},
      {"box around a polygon", QLBoundingBox(9, -9, -9, 9), kSquare, true},
      {"box apart from polygon", QLBoundingBox(9, 8, 8, 9), kSquare, false},
      {"circle overlapping box edge", nearBox, kBox, true},
      {"circle touching circle", QLCircle(QLPoint(0, 0), 60000), QLCircle(QLPoint(1, 0), 60000),
       true},
      {"circles apart", QLCircle(QLPoint(0, 0), 50000), QLCircle(QLPoint(1, 0), 50000), false},
      {"boxes sharing an edge", QLBoundingBox(2, 1, 1, 2), kBox, true},
      {"small squares 30 m apart", south, north, false},
  };
  // Asked from both sides, since the answer must not depend on which shape is the receiver.
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.intersects(c.b), c.hit) << c.name;
    EXPECT_EQ(c.b.intersects(c.a), c.hit) << c.name << " (reversed)";
  }
}

TEST(QLShapesTest, CircleEnclosure) {
  const QLCircle device(QLPoint(0.5, 0.5), 1000);
  // The limit is inclusive: a circle encloses its equal. Moving the other centre by 0.01 degrees,
  // about 1.1 km, is enough to break that.
  EXPECT_TRUE(device.isEnclosedBy(QLCircle(QLPoint(0.5, 0.5), 1000)));
  EXPECT_FALSE(device.isEnclosedBy(QLCircle(QLPoint(0.5, 0.51), 1000)));
  EXPECT_TRUE(device.isEnclosedBy(kBox));
  // The centre is inside the box but only about 556 m from its north edge, so a radius of 1000 m
  // sticks out.
  EXPECT_FALSE(QLCircle(QLPoint(0.5, 0.995), 1000).isEnclosedBy(kBox));
  EXPECT_FALSE(device.isEnclosedBy(QLLineString(QLPoint(0, 0), QLPoint(1, 1))));
  EXPECT_FALSE(kSquare.isEnclosedBy(QLCircle(QLPoint(0.5, 0.5), 1e7)));  // only circles answer
  EXPECT_TRUE(QLCircle(QLPoint(1, 1), 0).isEnclosedBy(QLPoint(1, 1)));
  // One vertex within the radius is enough: the first is about 556 m away, the second far outside.
  EXPECT_TRUE(device.containsAnyVertexOf(QLPolygon({QLPoint(0.5, 0.505), QLPoint(3, 3)})));
  EXPECT_FALSE(device.containsAnyVertexOf(kSquare));
}

TEST(QLShapesTest, CrossingPointOfPolygonals) {
  const QLLineString line(QLPoint(-1, 0.5), QLPoint(2, 0.5));
  // The result is the first crossing found in edge order, not the one nearest the line's start:
  // from longitude -1 the west edge at 0 would come before the east edge at 1.
  const auto x = line.intersectionPointWithPolygonal(kSquare);
  ASSERT_TRUE(x.has_value());
  // The single edge of the line meets the east edge before the closing west edge.
  EXPECT_NEAR(x->longitude(), 1, 1e-9);
  EXPECT_FALSE(QLLineString(QLPoint(5, 5), QLPoint(6, 6)).intersectionPointWithPolygonal(kSquare));
}

TEST(QLShapesTest, DerivedValuesFollowChanges) {
  QLPolygon p({QLPoint(0, 0), QLPoint(2, 0)});
  // The vertex is added after construction, so values kept from the first two would show: the box
  // must reach north to 4 and the centroid's latitude become (0 + 0 + 4) / 3.
  p.addVertex(QLPoint(2, 4));
  EXPECT_EQ(p.boundingBox(), QLBoundingBox(4, 0, 0, 2));
  EXPECT_NEAR(p.centroid().latitude(), 4.0 / 3, 1e-12);
  QLCircle c(QLPoint(0, 0), 1000);
  // Bearing 0 is north, and the distance is one degree, so both the centre and the box around the
  // circle must arrive at latitude 1.
  c.translateWithBearing(0, 111194.9);
  EXPECT_NEAR(c.center().latitude(), 1, 1e-6);
  EXPECT_NEAR(c.boundingBox().centroid().latitude(), 1, 1e-6);
  QLBoundingBox b(1, 0, 0, 1);
  b.setNorth(3);
  EXPECT_EQ(b.centroid(), QLPoint(0.5, 1.5));
  // North 0 lies below south 1, which makes the box invalid.
  EXPECT_FALSE(QLBoundingBox(0, 0, 1, 1).valid());
  EXPECT_TRUE(kBox.valid());
  const auto copy = kSquare.deepCopy();
  // The static cast is unchecked and relies on the copy of a polygon being a polygonal itself.
  EXPECT_EQ(static_cast<const QLPolygonal&>(*copy).vertices(), kSquare.vertices());
}

TEST(QLShapesTest, GeoJSONFeatures) {
  struct Case {
    const char* name;
    const QLGeometry& shape;
    const char* geometry;
    // Text put before the zone properties, with its own trailing comma so that an empty string
    // still leaves valid JSON. GeoJSON has no circle type, so a circle is written as its centre
    // with the radius here.
    const char* extra;
  };
  const QLPoint point(1.5, 2);
  const QLCircle circle(QLPoint(1, 2), 30);
  const QLLineString line(QLPoint(0, 0), QLPoint(1, 1));
  const QLPolygon triangle({QLPoint(0, 0), QLPoint(1, 0), QLPoint(1, 1)});
  const Case cases[] = {
      {"point", point, R"({"coordinates":[1.5,2.0],"type":"Point"})", ""},
      {"circle", circle, R"({"coordinates":[1.0,2.0],"type":"Point"})", R"("radius":30.0,)"},
      {"line", line, R"({"coordinates":[[0.0,0.0],[1.0,1.0]],"type":"LineString"})", ""},
      {"polygon", triangle,
       R"({"coordinates":[[[0.0,0.0],[1.0,0.0],[1.0,1.0],[0.0,0.0]]],"type":"Polygon"})", ""},
      {"box", kBox,
       R"({"coordinates":[[[0.0,1.0],[1.0,1.0],[1.0,0.0],[0.0,0.0],[0.0,1.0]]],"type":"Polygon"})",
       ""},
  };
  // The text is compared whole, so key order and number format count too. Rings repeat their first
  // position, three vertices giving four, and the quotes in the zone name must come out escaped.
  for (const Case& c : cases) {
    EXPECT_EQ(c.shape.geoJSONWithZoneName("Depot \"A\"", "z-1"),
              std::string(R"({"geometry":)") + c.geometry + R"(,"properties":{)" + c.extra +
                  R"("zoneId":"z-1","zoneName":"Depot \"A\""},"type":"Feature"})")
        << c.name;
  }
}

}  // namespace
}  // namespace zanthe
