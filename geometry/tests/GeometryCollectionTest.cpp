/*
 * Checks the three queries of a geometry collection (closest, hitting, enclosing), first on small
 * lists with known answers and then against Scan, which asks every shape in turn. Generators
 * driven by fixed seeds build the lists, nearAnEdge places references where rounding matters most,
 * and expectScanAnswers compares indices and distances exactly. The final test puts one impossible
 * shape in front of ordinary ones and expects the answers of the ordinary ones alone, moved up by
 * one.
 */
#include "geometry/GeometryCollection.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <string>

#include "geometry/DeviceGeometry.hpp"
#include "geometry/LocationGeometry.hpp"

namespace zanthe {
namespace {

// At the equator 0.01 degrees is about 1.1 km, so this square is some 1.1 km on a side.
const Polygon kSquare({GeoPoint(0, 0), GeoPoint(0, 0.01), GeoPoint(0.01, 0.01), GeoPoint(0.01, 0)});

TEST(GeometryCollectionTest, EmptyCollection) {
  const GeometryCollection empty({});
  // Having no answer is told by an unset geometry together with the distance kNoDistance, not by
  // an error.
  const auto closest = empty.closestGeometry(GeoPoint(0, 0));
  EXPECT_FALSE(closest.geometry.has_value());
  EXPECT_EQ(closest.distanceToGeometry, kNoDistance);
  EXPECT_TRUE(empty.geometriesHitting(GeoPoint(0, 0)).empty());
  EXPECT_TRUE(empty.geometriesEnclosing(GeoCircle(GeoPoint(0, 0), 1)).empty());
}

TEST(GeometryCollectionTest, ClosestSkipsTouchingShapesAndPrefersTheEarlier) {
  // The device is at the circle's centre, so there is no gap between them. Such a shape is passed
  // over, and a collection holding nothing else has no closest one.
  const GeoPoint device(0.005, 0.005);
  const GeoPoint at500 = device.translate(500, 0);
  const GeometryCollection touching({GeoCircle(device, 10)});
  const auto none = touching.closestGeometry(device);
  EXPECT_FALSE(none.geometry.has_value());
  EXPECT_EQ(none.distanceToGeometry, kNoDistance);

  const GeometryCollection two({GeoCircle(device, 10), at500});
  const auto closest = two.closestGeometry(device);
  ASSERT_TRUE(closest.geometry.has_value());
  EXPECT_EQ(*closest.geometry->getIf<GeoPoint>(), at500);
  EXPECT_EQ(closest.distanceToGeometry, device.distanceTo(at500));
  // The index counts places in the list as given, so the circle that was passed over still takes
  // place 0.
  EXPECT_EQ(closest.index, 1u);

  // The second point mirrors the first across the device's meridian: its longitude is twice the
  // device's less that of the first. The tie below needs the two distances equal to the last bit,
  // so that is asserted before it is used.
  const GeoPoint west = device.translate(300, 270),
                 east(2 * device.longitude() - west.longitude(), device.latitude());
  ASSERT_EQ(device.distanceTo(west), device.distanceTo(east));
  // Places 1 and 2 are both 300 m away and place 0 is 500 m away, so the earlier of the equal two,
  // 1, must win.
  const GeometryCollection tie({at500, east, west});
  EXPECT_EQ(tie.closestGeometry(device).index, 1u);
}

TEST(GeometryCollectionTest, HittingAndEnclosing) {
  const GeoCircle circle(GeoPoint(1, 0), 1000);
  const GeometryCollection fences({kSquare, circle});
  // Both ends lie about 2.2 km from the circle's centre, outside its 1000 m radius. The hit can
  // only come from the stretch between them.
  const GeoLine crossing(GeoPoint(0.98, 0), GeoPoint(1.02, 0));
  const auto hits = fences.geometriesHitting(crossing);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(*hits[0].getIf<GeoCircle>(), circle);

  // The point lies in the square only, yet the filter is asked about both shapes. It therefore
  // runs before the intersection test, and answering false leaves a shape out.
  int asked = 0;
  EXPECT_TRUE(fences
                  .geometriesHitting(GeoPoint(0.005, 0.005),
                                     [&](const Geometry&) { return ++asked, false; })
                  .empty());
  EXPECT_EQ(asked, 2);

  Location fix;
  fix.coordinate = {0.005, 0.005};
  fix.horizontalAccuracy = 65;
  const GeoCircle accuracy = locationGeometry(fix);
  EXPECT_EQ(accuracy, GeoCircle(GeoPoint(0.005, 0.005), 65));
  EXPECT_EQ(fences.geometriesEnclosing(accuracy).size(), 1u);
  // This centre is about 11 m from the square's western edge, so a radius of 65 m reaches outside,
  // whereas around the middle of the square it fits.
  EXPECT_TRUE(fences.geometriesEnclosing(GeoCircle(GeoPoint(0.0001, 0.005), 65)).empty());
  // A negative accuracy must still give a geometry that can be asked about, but one that no fence
  // encloses.
  fix.horizontalAccuracy = -1;
  EXPECT_TRUE(fences.geometriesEnclosing(locationGeometry(fix)).empty());
}

TEST(GeometryCollectionTest, LocationPointAndDeviceGeometry) {
  Location fix;
  // A coordinate lists latitude first, while GeoPoint takes longitude first, so {50, 10} becomes
  // GeoPoint(10, 50).
  fix.coordinate = {50, 10};
  EXPECT_EQ(locationPoint(fix), GeoPoint(10, 50));
  const DeviceGeometry device{locationPoint(fix), fix};
  EXPECT_TRUE(device.geometry.is<GeoPoint>());
  EXPECT_EQ(device.location, fix);
}

// Answers as the plain scan in list order gives them.
struct Scan {
  // Held by reference: the vector must outlive the Scan and keep its order, since the answers are
  // indices into it.
  const std::vector<Geometry>& shapes;
  // Fills in only the index and the distance and leaves the geometry unset, so callers compare
  // just those two.
  GeometryCollection::Closest closest(const Geometry& r) const {
    GeometryCollection::Closest best;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
      const double d = r.distanceTo(shapes[i]);
      // The strict comparison keeps the earlier of two equal distances. The lower bound skips
      // shapes that touch or overlap the reference, and a NaN distance fails both tests.
      if (d > kGeometryEpsilon && d < best.distanceToGeometry) {
        best.distanceToGeometry = d;
        best.index = i;
      }
    }
    return best;
  }
  std::vector<std::size_t> hitting(const Geometry& r) const {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
      if (r.intersects(shapes[i])) out.push_back(i);
    }
    return out;
  }
  std::vector<std::size_t> enclosing(const Geometry& r) const {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
      if (r.isEnclosedBy(shapes[i])) out.push_back(i);
    }
    return out;
  }
};

// Mixed shapes of tens to thousands of metres around one city, some across each other, some
// duplicated (equal distances), one empty polygon and one huge circle.
std::vector<Geometry> mixedShapes(std::mt19937& random, std::size_t count) {
  // Degrees for the position, metres for the size and degrees again for the bearing. A tenth of a
  // degree of latitude is about 11 km, so the larger shapes often overlap.
  std::uniform_real_distribution<double> lon(9.9, 10.1), lat(49.9, 50.1), size(20, 3000),
      bearing(0, 360);
  std::vector<Geometry> shapes;
  while (shapes.size() < count) {
    const GeoPoint p(lon(random), lat(random));
    // The kind follows from the current length of the list, which spreads the five kinds almost
    // evenly whatever the random numbers are.
    switch (shapes.size() % 5) {
      case 0:
        shapes.push_back(GeoCircle(p, size(random)));
        break;
      case 1: {
        std::vector<GeoPoint> ring;
        const double s = size(random);
        // Gives 3 to 9 corners at equal bearings, alternating between half of s and the whole of
        // it, which makes most rings concave. With 11 shapes so far, 11 % 7 = 4 gives 7 corners
        // about 51 degrees apart.
        for (int k = 0; k < 3 + static_cast<int>(shapes.size() % 7); ++k) {
          ring.push_back(
              p.translate(s * (0.5 + 0.5 * (k % 2)), k * 360.0 / (3 + shapes.size() % 7)));
        }
        shapes.push_back(Polygon(std::move(ring)));
        break;
      }
      case 2:
        shapes.push_back(GeoLine(p, p.translate(size(random), bearing(random))));
        break;
      case 3:
        // p is the south-west corner; the north-east one lies at a bearing of 45 degrees from it.
        shapes.push_back(BoundingBox(p.translate(size(random), 45), p));
        break;
      default:
        shapes.push_back(p);
    }
    // At 97 shapes this appends a copy of the one at 48. Equal distances then really occur, and
    // the earlier index has to win. Pushing a vector's own element is allowed even when the vector
    // grows.
    if (shapes.size() % 97 == 0) shapes.push_back(shapes[shapes.size() / 2]);
  }
  // These two come on top of count, so the result is longer than asked for. The circle's radius of
  // 5000 km covers every reference near the city, so it must turn up among the hits however small
  // the other shapes are.
  shapes.push_back(Polygon({}));
  shapes.push_back(GeoCircle(GeoPoint(10, 50), 5e6));
  return shapes;
}

// Every answer of the indexed collection equals the scan's, distances bit for bit.
void expectScanAnswers(const GeometryCollection& collection, const Scan& scan, const Geometry& r) {
  const auto expected = scan.closest(r);
  const auto actual = collection.closestGeometry(r);
  EXPECT_EQ(actual.index, expected.index) << r.description();
  EXPECT_EQ(actual.distanceToGeometry, expected.distanceToGeometry) << r.description();
  EXPECT_EQ(collection.indicesHitting(r), scan.hitting(r)) << r.description();
  // Enclosure is asked only for circles, because a point as reference ends the process instead of
  // answering.
  if (r.is<GeoCircle>()) {
    EXPECT_EQ(collection.indicesEnclosing(r), scan.enclosing(r)) << r.description();
  }
}

TEST(GeometryCollectionTest, IndexedQueriesAnswerAsThePlainScan) {
  // The fixed seed repeats the same run with a given standard library, so a failure can be
  // reproduced.
  std::mt19937 random(20261231);
  const auto shapes = mixedShapes(random, 800);
  const GeometryCollection collection(shapes);
  const Scan scan{shapes};
  // References are drawn from a slightly wider area than the shapes (9.85 to 10.15 against 9.9 to
  // 10.1), so some lie outside the whole cluster.
  std::uniform_real_distribution<double> lon(9.85, 10.15), lat(49.85, 50.15), radius(0, 2000),
      length(0, 4000), bearing(0, 360);
  for (int n = 0; n < 300; ++n) {
    const GeoPoint p(lon(random), lat(random));
    // The last reference is one of the collection's own shapes. That brings in boxes, exact
    // coincidence with a stored shape and, now and then, the empty polygon or the huge circle.
    const std::vector<Geometry> references{
        p, GeoLine(p, p.translate(length(random), bearing(random))), GeoCircle(p, radius(random)),
        Polygon({p, p.translate(length(random), 0), p.translate(length(random), 120)}),
        shapes[random() % shapes.size()]};
    for (const auto& r : references) expectScanAnswers(collection, scan, r);
  }
}

// Stars around the antimeridian (raw longitudes on both sides of ±180 and past it), around the
// poles, and at mid latitudes, with some vertices repeated and some shapes touching others.
std::vector<Geometry> awkwardShapes(std::mt19937& random, std::size_t count) {
  // Near the antimeridian 0.001 degrees is about 110 m, and the two polar places are about 55 m
  // and 11 m from their poles. Moves of up to 600 m therefore carry shapes across the line and
  // over the poles.
  const GeoPoint places[] = {GeoPoint(179.999, 10), GeoPoint(-179.999, -10), GeoPoint(180.0005, 0),
                             GeoPoint(0, 89.9995),  GeoPoint(120, -89.9999), GeoPoint(10, 50)};
  std::uniform_real_distribution<double> size(5, 400), bearing(0, 360), along(0, 600);
  std::vector<Geometry> shapes;
  while (shapes.size() < count) {
    const GeoPoint p = places[shapes.size() % 6].translate(along(random), bearing(random));
    switch (random() % 4) {
      case 0:
        shapes.push_back(GeoCircle(p, size(random)));
        break;
      case 1: {
        std::vector<GeoPoint> ring;
        // Gives 3 to 16 corners, alternating between 0.4 of s and the whole of it.
        const int n = 3 + static_cast<int>(random() % 14);
        const double s = size(random);
        for (int k = 0; k < n; ++k)
          ring.push_back(p.translate(s * (0.4 + 0.6 * (k % 2)), k * 360.0 / n));
        // About one ring in five is closed explicitly, which adds an edge of length zero.
        if (random() % 5 == 0) ring.push_back(ring.front());
        shapes.push_back(Polygon(std::move(ring)));
        break;
      }
      case 2:
        shapes.push_back(GeoLine(p, p.translate(size(random), bearing(random))));
        break;
      default:
        shapes.push_back(p);
    }
  }
  return shapes;
}

// References on, just inside and just outside the shapes' vertices and edges.
GeoPoint nearAnEdge(std::mt19937& random, const std::vector<Geometry>& shapes) {
  // Precondition: shapes is not empty and no polygonal shape in it lacks vertices, since both
  // sizes are used as divisors below.
  const Geometry& shape = shapes[random() % shapes.size()];
  // In degrees: 1e-12 is about a tenth of a micrometre on the ground and 1e-5 about a metre, so
  // references fall on both sides of an edge as well as exactly on it.
  const double offsets[] = {0, 1e-12, -1e-12, 1e-9, -1e-7, 1e-5};
  const double offset = offsets[random() % 6];
  if (const auto* polygonal = shape.polygonal()) {
    const auto points = polygonal->points();
    // The two vertices need not be neighbours and may be the same one. The result can thus lie on
    // an edge, on a diagonal or at a vertex.
    const GeoPoint& a = points[random() % points.size()];
    const GeoPoint& b = points[random() % points.size()];
    const double t = std::uniform_real_distribution<double>(0, 1)(random);
    // The cap stops a point near the north pole from getting a latitude above 90.
    return GeoPoint(a.longitude() + t * (b.longitude() - a.longitude()) + offset,
                    std::min(90.0, a.latitude() + t * (b.latitude() - a.latitude()) - offset));
  }
  // Points and circles have no vertices, so their centre serves instead.
  const GeoPoint c = shape.centre();
  return GeoPoint(c.longitude() + offset, std::min(90.0, c.latitude() + offset));
}

TEST(GeometryCollectionTest, IndexedQueriesAnswerAsThePlainScanAtTheAntimeridianAndThePoles) {
  std::mt19937 random(31122026);
  // The generator cycles through six places, so each gets 200 of the 1200 shapes.
  const auto shapes = awkwardShapes(random, 1200);
  const GeometryCollection collection(shapes);
  const Scan scan{shapes};
  std::uniform_real_distribution<double> length(0, 800), bearing(0, 360), radius(0, 300);
  for (int n = 0; n < 600; ++n) {
    const GeoPoint p = nearAnEdge(random, shapes);
    const std::vector<Geometry> references{
        p, GeoLine(p, p.translate(length(random), bearing(random))), GeoCircle(p, radius(random))};
    for (const auto& r : references) expectScanAnswers(collection, scan, r);
  }
}

// Point and vertex-shape queries narrow the vertex shapes by their raw-degree boxes and the points
// and circles by their regions: collections of any mix of areas, paths and round shapes answer as
// the scan, for references on, inside and outside the vertices and edges (so on the boxes' sides
// too): points, circles, segments and triangles.
TEST(GeometryCollectionTest, QueriesAnswerAsThePlainScanWhateverMixOfShapeKinds) {
  // Unscoped, so that a value can index keep directly; the order here must match the order of the
  // flags in the table.
  enum Kind { area, path, round };
  const auto kindOf = [](const Geometry& g) {
    // A shape without a polygonal form counts as round; the others are told apart by whether they
    // enclose an area.
    if (!g.polygonal()) return round;
    return g.polygonal()->isEnclosedArea() ? area : path;
  };
  struct Case {
    const char* name;
    bool keep[3];  // by Kind
  };
  const Case cases[] = {{"areas only", {true, false, false}},
                        {"paths only", {false, true, false}},
                        {"round shapes only", {false, false, true}},
                        {"areas and paths", {true, true, false}},
                        {"paths and round shapes", {false, true, true}},
                        {"all kinds", {true, true, true}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Seeded afresh for each case and filtered only after generation, so every case selects from
    // the same generated shapes.
    std::mt19937 random(1231);
    std::vector<Geometry> shapes;
    for (auto& g : mixedShapes(random, 400)) {
      if (c.keep[kindOf(g)]) shapes.push_back(g);
    }
    for (auto& g : awkwardShapes(random, 400)) {
      if (c.keep[kindOf(g)]) shapes.push_back(g);
    }
    const GeometryCollection collection(shapes);
    const Scan scan{shapes};
    std::vector<Geometry> withVertices;
    for (const auto& g : shapes) {
      // Leaves out the empty polygon, which nearAnEdge cannot take a vertex from. It stays in the
      // collection that is queried.
      if (!g.polygonal() || !g.polygonal()->points().empty()) withVertices.push_back(g);
    }
    std::uniform_real_distribution<double> radius(0, 300), length(0, 800), bearing(0, 360);
    for (int n = 0; n < 150; ++n) {
      const GeoPoint p = nearAnEdge(random, withVertices);
      const std::vector<Geometry> references{
          p, GeoCircle(p, radius(random)), GeoLine(p, p.translate(length(random), bearing(random))),
          Polygon({p, p.translate(length(random), 0), p.translate(length(random), 120)})};
      for (const auto& r : references) expectScanAnswers(collection, scan, r);
    }
  }
}

// Shapes that cannot be on the earth are never an answer, with or without an index, and the other
// shapes answer as a scan of them alone.
TEST(GeometryCollectionTest, ShapesOffTheEarthAreNeverAnswers) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Each entry breaks one condition: a coordinate out of range or not finite, a radius that is
  // negative or not finite, or a ring without vertices. Several lie right beside the device, where
  // they would be the closest if they counted.
  const std::vector<Geometry> impossible{
      GeoCircle(GeoPoint(3e52, 2), 0),
      GeoCircle(GeoPoint(0.001, 200), 10),
      GeoCircle(GeoPoint(0.001, 0.001), -50),
      GeoCircle(GeoPoint(0.001, 0.001), nan),
      GeoCircle(GeoPoint(0.001, 0.001), inf),
      GeoPoint(nan, 0),
      GeoLine(GeoPoint(0, 0), GeoPoint(-1e300, 0)),
      Polygon({GeoPoint(0, 0), GeoPoint(0, 0.01), GeoPoint(inf, 0.01)}),
      Polygon({})};
  const GeoPoint device(0.0005, 0.0005);
  const std::vector<Geometry> references{device, GeoCircle(device, 1),
                                         GeoLine(device, GeoPoint(0.02, 0.0005))};
  // Together with the impossible shape the lists hold 2, 16 and 41 shapes.
  for (std::size_t possible : {std::size_t{1}, std::size_t{15}, std::size_t{40}}) {
    for (std::size_t bad = 0; bad < impossible.size(); ++bad) {
      // The impossible shape first, then circles 100 m and more from the device.
      std::vector<Geometry> shapes{impossible[bad]};
      std::vector<Geometry> onEarth;
      for (std::size_t k = 0; k < possible; ++k) {
        // The gap from the device to circle k is 150 + 10k - 50 metres: 100 m for the first and
        // 490 m for the fortieth. The first lies due north, so each of the three references has a
        // closest shape.
        onEarth.push_back(GeoCircle(device.translate(150 + 10.0 * k, 7.0 * k), 50));
        shapes.push_back(onEarth.back());
      }
      const GeometryCollection collection(shapes);
      const Scan scan{onEarth};
      // The scan sees only the shapes on the earth, while the collection has the impossible one at
      // place 0. Scan index 0 is therefore collection index 1, and so on.
      const auto shifted = [](std::vector<std::size_t> v) {
        for (auto& i : v) ++i;
        return v;
      };
      for (const auto& r : references) {
        SCOPED_TRACE(impossible[bad].description() + " among " + std::to_string(possible) +
                     ", reference " + r.description());
        const auto expected = scan.closest(r);
        const auto actual = collection.closestGeometry(r);
        // Checked first because the next line dereferences the index.
        ASSERT_TRUE(actual.index.has_value());
        EXPECT_EQ(*actual.index, *expected.index + 1);
        EXPECT_EQ(actual.distanceToGeometry, expected.distanceToGeometry);
        EXPECT_EQ(collection.indicesHitting(r), shifted(scan.hitting(r)));
        if (r.is<GeoCircle>()) {
          EXPECT_EQ(collection.indicesEnclosing(r), shifted(scan.enclosing(r)));
        }
      }
    }
  }
}

}  // namespace
}  // namespace zanthe
