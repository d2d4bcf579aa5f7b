#include "geometry/GeometryCollection.hpp"

#include <gtest/gtest.h>

#include <random>

#include "geometry/DeviceGeometry.hpp"
#include "geometry/LocationGeometry.hpp"

namespace zanthe {
namespace {

const Polygon kSquare({GeoPoint(0, 0), GeoPoint(0, 0.01), GeoPoint(0.01, 0.01), GeoPoint(0.01, 0)});

TEST(GeometryCollectionTest, EmptyCollection) {
  const GeometryCollection empty({});
  const auto closest = empty.closestGeometry(GeoPoint(0, 0));
  EXPECT_FALSE(closest.geometry.has_value());
  EXPECT_EQ(closest.distanceToGeometry, kNoDistance);
  EXPECT_TRUE(empty.geometriesHitting(GeoPoint(0, 0)).empty());
  EXPECT_TRUE(empty.geometriesEnclosing(GeoCircle(GeoPoint(0, 0), 1)).empty());
}

TEST(GeometryCollectionTest, ClosestSkipsTouchingShapesAndPrefersTheEarlier) {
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
  EXPECT_EQ(closest.index, 1u);

  const GeoPoint west = device.translate(300, 270),
                 east(2 * device.longitude() - west.longitude(), device.latitude());
  ASSERT_EQ(device.distanceTo(west), device.distanceTo(east));
  const GeometryCollection tie({at500, east, west});
  EXPECT_EQ(tie.closestGeometry(device).index, 1u);
}

TEST(GeometryCollectionTest, HittingAndEnclosing) {
  const GeoCircle circle(GeoPoint(1, 0), 1000);
  const GeometryCollection fences({kSquare, circle});
  const GeoLine crossing(GeoPoint(0.98, 0), GeoPoint(1.02, 0));
  const auto hits = fences.geometriesHitting(crossing);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(*hits[0].getIf<GeoCircle>(), circle);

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
  EXPECT_TRUE(fences.geometriesEnclosing(GeoCircle(GeoPoint(0.0001, 0.005), 65)).empty());
  fix.horizontalAccuracy = -1;
  EXPECT_TRUE(fences.geometriesEnclosing(locationGeometry(fix)).empty());
}

TEST(GeometryCollectionTest, LocationPointAndDeviceGeometry) {
  Location fix;
  fix.coordinate = {50, 10};
  EXPECT_EQ(locationPoint(fix), GeoPoint(10, 50));
  const DeviceGeometry device{locationPoint(fix), fix};
  EXPECT_TRUE(device.geometry.is<GeoPoint>());
  EXPECT_EQ(device.location, fix);
}

// Answers as the plain scan in list order gives them.
struct Scan {
  const std::vector<Geometry>& shapes;
  GeometryCollection::Closest closest(const Geometry& r) const {
    GeometryCollection::Closest best;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
      const double d = r.distanceTo(shapes[i]);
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
  std::uniform_real_distribution<double> lon(9.9, 10.1), lat(49.9, 50.1), size(20, 3000),
      bearing(0, 360);
  std::vector<Geometry> shapes;
  while (shapes.size() < count) {
    const GeoPoint p(lon(random), lat(random));
    switch (shapes.size() % 5) {
      case 0:
        shapes.push_back(GeoCircle(p, size(random)));
        break;
      case 1: {
        std::vector<GeoPoint> ring;
        const double s = size(random);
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
        shapes.push_back(BoundingBox(p.translate(size(random), 45), p));
        break;
      default:
        shapes.push_back(p);
    }
    if (shapes.size() % 97 == 0) shapes.push_back(shapes[shapes.size() / 2]);
  }
  shapes.push_back(Polygon({}));
  shapes.push_back(GeoCircle(GeoPoint(10, 50), 5e6));
  return shapes;
}

TEST(GeometryCollectionTest, IndexedQueriesAnswerAsThePlainScan) {
  std::mt19937 random(20261231);
  const auto shapes = mixedShapes(random, 800);
  const GeometryCollection collection(shapes);
  const Scan scan{shapes};
  std::uniform_real_distribution<double> lon(9.85, 10.15), lat(49.85, 50.15), radius(0, 2000),
      length(0, 4000), bearing(0, 360);
  for (int n = 0; n < 300; ++n) {
    const GeoPoint p(lon(random), lat(random));
    const std::vector<Geometry> references{
        p, GeoLine(p, p.translate(length(random), bearing(random))), GeoCircle(p, radius(random)),
        Polygon({p, p.translate(length(random), 0), p.translate(length(random), 120)}),
        shapes[random() % shapes.size()]};
    for (const auto& r : references) {
      const auto expected = scan.closest(r);
      const auto actual = collection.closestGeometry(r);
      EXPECT_EQ(actual.index, expected.index) << r.description();
      EXPECT_EQ(actual.distanceToGeometry, expected.distanceToGeometry) << r.description();
      EXPECT_EQ(collection.indicesHitting(r), scan.hitting(r)) << r.description();
      if (r.is<GeoCircle>()) {
        EXPECT_EQ(collection.indicesEnclosing(r), scan.enclosing(r)) << r.description();
      }
    }
  }
}

}  // namespace
}  // namespace zanthe
