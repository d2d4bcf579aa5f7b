#include "legacy/rules/geometry/QLGeometryCollection.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "legacy/rules/geometry/QLCircle.hpp"
#include "legacy/rules/geometry/QLFenceCollection.hpp"
#include "legacy/rules/geometry/QLGeoProcessor.hpp"
#include "legacy/rules/geometry/QLPolygonal.hpp"

namespace zanthe {
namespace {

QLGeometryPtr circle(double lon, double lat, double r) {
  return std::make_shared<QLCircle>(QLPoint(lon, lat), r);
}

// Fences of every kind scattered over a town, some near the antimeridian and a pole, and some
// larger than the index bounds.
std::vector<QLGeometryPtr> randomShapes(std::mt19937& random, std::size_t count) {
  std::uniform_real_distribution<double> offset(-0.05, 0.05), size(0.0002, 0.01), radius(5, 800);
  std::uniform_int_distribution<int> kind(0, 9);
  const QLPoint centres[] = {QLPoint(10, 50), QLPoint(179.99, 0), QLPoint(-179.99, 0.01),
                             QLPoint(20, 84)};
  std::vector<QLGeometryPtr> shapes;
  for (std::size_t i = 0; i < count; ++i) {
    const QLPoint& c = centres[i % 4];
    const double lon = c.longitude() + offset(random), lat = c.latitude() + offset(random);
    const double s = size(random);
    switch (kind(random)) {
      case 0:
      case 1:
      case 2:
        shapes.push_back(circle(lon, lat, radius(random)));
        break;
      case 3:
        shapes.push_back(circle(lon, lat, 200000));  // too large for a cap
        break;
      case 4:
        shapes.push_back(std::make_shared<QLBoundingBox>(lat + s, lon - s, lat - s, lon + s));
        break;
      case 5:
        shapes.push_back(
            std::make_shared<QLLineString>(QLPoint(lon, lat), QLPoint(lon + s, lat + s)));
        break;
      case 6:
        shapes.push_back(std::make_shared<QLPoint>(lon, lat));
        break;
      default:
        shapes.push_back(std::make_shared<QLPolygon>(std::vector<QLPoint>{
            QLPoint(lon, lat), QLPoint(lon + s, lat + s / 3), QLPoint(lon + s / 2, lat + s),
            QLPoint(lon - s / 4, lat + s / 2)}));
        break;
    }
  }
  return shapes;
}

TEST(QLGeometryCollectionTest, IndexedQueriesAskTheDelegateAsTheWalkDoes) {
  std::mt19937 random(23);
  QLArrayGeometryCollection shapes;
  shapes.setGeometries(randomShapes(random, 600));
  std::uniform_real_distribution<double> offset(-0.05, 0.05), radius(0, 3000);
  std::bernoulli_distribution accept(0.7);
  const QLPoint centres[] = {QLPoint(10, 50), QLPoint(179.99, 0), QLPoint(-179.995, 0),
                             QLPoint(20, 84)};
  std::size_t hits = 0, enclosures = 0;
  for (int probe = 0; probe < 400; ++probe) {
    const QLPoint& c = centres[probe % 4];
    const QLPoint p(c.longitude() + offset(random), c.latitude() + offset(random));
    const QLCircle device(p, probe % 5 == 0 ? 0 : radius(random));
    const QLGeometry& reference = probe % 3 == 0 ? static_cast<const QLGeometry&>(p) : device;
    const unsigned seed = random();
    // The same deterministic answers for both runs, recording whom the delegate was asked about.
    const auto run = [&](auto query) {
      std::mt19937 answers(seed);
      std::vector<const QLGeometry*> asked;
      const auto result = query([&](const QLGeometryPtr& g) {
        asked.push_back(g.get());
        return accept(answers);
      });
      return std::pair(asked, result);
    };
    const auto indexedHits =
        run([&](const auto& d) { return shapes.geometriesHitting(reference, d); });
    const auto walkedHits =
        run([&](const auto& d) { return shapes.geometriesHittingByWalk(reference, d); });
    ASSERT_EQ(indexedHits, walkedHits) << "probe " << probe;
    const auto indexedEnclosing =
        run([&](const auto& d) { return shapes.geometriesEnclosing(reference, d); });
    const auto walkedEnclosing =
        run([&](const auto& d) { return shapes.geometriesEnclosingByWalk(reference, d); });
    ASSERT_EQ(indexedEnclosing, walkedEnclosing) << "probe " << probe;
    hits += walkedHits.first.size();
    enclosures += walkedEnclosing.first.size();
  }
  // The probes must exercise both answers, else the comparison above proves little.
  EXPECT_GT(hits, 100u);
  EXPECT_GT(enclosures, 20u);
}

TEST(QLGeometryCollectionTest, ClosestAndFarthest) {
  QLArrayGeometryCollection shapes;
  const auto near = circle(0, 0.01, 10), far = circle(0, 1, 10), tie = circle(0, -0.01, 10);
  for (const auto& g : {far, near, tie}) shapes.addGeometry(g);
  const QLPoint origin(0, 0);
  double d = -7;
  EXPECT_EQ(shapes.closestGeometryTo(origin, &d, nullptr), near);  // tie goes to the earlier
  EXPECT_NEAR(d, 1111.949 - 10, 0.01);
  EXPECT_EQ(shapes.farthestGeometryFrom(origin, &d, nullptr), far);
  // The delegate may move a candidate.
  const auto pushFarAway = [&](const QLGeometryPtr& g, double& distance) {
    if (g == near) distance = 1e9;
    return true;
  };
  EXPECT_EQ(shapes.closestGeometryTo(origin, &d, pushFarAway), tie);
  EXPECT_EQ(shapes.farthestGeometryFrom(origin, &d, pushFarAway), near);
  EXPECT_EQ(d, 1e9);
  // Refusing everything gives nothing and leaves the distance alone.
  d = 5;
  EXPECT_EQ(shapes.closestGeometryTo(origin, &d, [](const auto&, double&) { return false; }),
            nullptr);
  EXPECT_EQ(d, 5);
}

TEST(QLGeometryCollectionTest, ClosestSetPutsNaNDistancesLast) {
  QLArrayGeometryCollection shapes;
  const auto empty = std::make_shared<QLPolygon>();  // no edge: NaN from a point
  const auto a = circle(0, 0.03, 1), b = circle(0, 0.01, 1), c = circle(0, 0.02, 1);
  for (const auto& g : std::vector<QLGeometryPtr>{empty, a, b, empty, c}) shapes.addGeometry(g);
  const QLPoint origin(0, 0);
  struct Case {
    std::int32_t count;
    std::vector<QLGeometryPtr> expected;
  };
  const Case cases[] = {
      {0, {}}, {-3, {}}, {2, {b, c}}, {3, {b, c, a}}, {9, {b, c, a, empty, empty}}};
  for (const Case& k : cases) {
    EXPECT_EQ(shapes.closestGeometriesTo(origin, k.count, nullptr), k.expected) << k.count;
  }
  EXPECT_EQ(shapes.closestGeometriesTo(origin, 9, [&](const auto& g) { return g != b; }),
            (std::vector<QLGeometryPtr>{c, a, empty, empty}));
  EXPECT_EQ(QLCompareDistances(std::nan(""), 1), 0);
  EXPECT_EQ(QLCompareDistances(2, 1), 1);
  EXPECT_EQ(QLCompareDistances(1, 2), -1);
}

TEST(QLGeometryCollectionTest, RemovalIsByIdentity) {
  QLArrayGeometryCollection shapes;
  const auto a = circle(0, 0, 5), twin = circle(0, 0, 5);
  shapes.addGeometry(a);
  shapes.addGeometry(twin);
  shapes.removeGeometry(circle(0, 0, 5));
  EXPECT_EQ(shapes.count(), 2);
  shapes.removeGeometry(a);
  EXPECT_EQ(shapes.geometries(), std::vector<QLGeometryPtr>{twin});
  shapes.removeAllGeometries();
  EXPECT_EQ(shapes.count(), 0);
}

class QLFenceCollectionTest : public ::testing::Test {
 protected:
  QLFencePtr fence(const char* id, QLGeometryPtr g) {
    return std::make_shared<QLRuleFence>(id, id, QLFence::kHighAccuracy, std::move(g));
  }
  QLFenceCollection fences{std::make_unique<QLArrayGeometryCollection>()};
  Location fix{.coordinate = {0, 0}, .horizontalAccuracy = 10};
};

TEST_F(QLFenceCollectionTest, EmptyCollectionAsksNoDelegate) {
  int asked = 0;
  const auto count = [&](const QLFencePtr&) { return ++asked, true; };
  const auto countDistance = [&](const QLFencePtr&, double&) { return ++asked, true; };
  const QLPoint origin(0, 0);
  EXPECT_TRUE(fences.fencesHitting(origin, fix, count).empty());
  EXPECT_TRUE(fences.fencesEnclosing(QLCircle(origin, 1), fix, count).empty());
  EXPECT_TRUE(fences.closestSetOfFencesTo(origin, 3, count).empty());
  EXPECT_EQ(fences.closestFenceTo(origin, nullptr, countDistance), nullptr);
  EXPECT_EQ(fences.farthestFenceFrom(origin, nullptr, countDistance), nullptr);
  EXPECT_EQ(asked, 0);
}

TEST_F(QLFenceCollectionTest, TriggerLocationIsSetBeforeTheDelegateIsAsked) {
  const auto a = fence("a", circle(0, 0, 100)), b = fence("b", circle(0, 0.0001, 100));
  fences.addFence(a);
  fences.addFence(b);
  std::vector<std::string> asked;
  const auto hits = fences.fencesHitting(QLPoint(0, 0), fix, [&](const QLFencePtr& f) {
    EXPECT_EQ(f->triggerLocation(), fix);
    asked.push_back(*f->ID());
    return f == b;
  });
  EXPECT_EQ(asked, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(hits, std::vector<QLFencePtr>{b});
  const auto enclosing = fences.fencesEnclosing(QLCircle(QLPoint(0, 0), 5), fix,
                                                [](const QLFencePtr&) { return false; });
  EXPECT_TRUE(enclosing.empty());
}

TEST_F(QLFenceCollectionTest, FencesWithEqualShapesStayTwo) {
  const auto a = fence("a", circle(0, 0, 100)), b = fence("b", circle(0, 0, 100));
  fences.addFence(a);
  fences.addFence(b);
  fences.addFence(fence("no shape", nullptr));
  EXPECT_EQ(fences.count(), 2);
  EXPECT_EQ(fences.fencesHitting(QLPoint(0, 0), fix, nullptr), (std::vector<QLFencePtr>{a, b}));
  EXPECT_EQ(fences.closestSetOfFencesTo(QLPoint(1, 0), 5, nullptr),
            (std::vector<QLFencePtr>{a, b}));
  double d = 0;
  EXPECT_EQ(fences.closestFenceTo(QLPoint(1, 0), &d,
                                  [&](const QLFencePtr& f, double&) { return f == b; }),
            b);
  fences.removeFence(a);
  EXPECT_EQ(fences.count(), 1);
  EXPECT_EQ(fences.fencesHitting(QLPoint(0, 0), fix, nullptr), std::vector<QLFencePtr>{b});
  fences.removeAllFences();
  EXPECT_EQ(fences.geometryCollection().count(), 0);
}

TEST(QLGeoProcessorTest, BoundingBoxOfShapes) {
  const std::vector<QLGeometryPtr> shapes{
      std::make_shared<QLPoint>(1, 2), std::make_shared<QLBoundingBox>(5, -3, 4, -2),
      std::make_shared<QLLineString>(QLPoint(0, -1), QLPoint(2, 0))};
  EXPECT_EQ(QLGeoProcessor::boundingBoxForGeometries(shapes), QLBoundingBox(5, -3, -1, 2));
  EXPECT_EQ(QLGeoProcessor::boundingBoxForGeometries({}), QLBoundingBox());
  const auto f = std::make_shared<QLRuleFence>("f", "f", 0, shapes[1]);
  EXPECT_EQ(QLGeoProcessor::boundingBoxForSpatialObjects({f}), QLBoundingBox(5, -3, 4, -2));
}

}  // namespace
}  // namespace zanthe
