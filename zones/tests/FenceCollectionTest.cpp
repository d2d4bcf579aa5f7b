/*
 * Checks the queries of a fence collection: the closest fence, the fences that a point, circle or
 * line hits, and those that enclose a whole circle. Fences are decoded from JSON text, and lists
 * of results are reduced to identifiers, so a comparison covers their order too. Several cases use
 * fences with identical shapes, which must still be found and filtered one by one. The last test
 * covers the summary value that stands for no closest fence.
 */
#include <gtest/gtest.h>

#include <limits>

#include "geometry/GeoPoint.hpp"
#include "platform/Json.hpp"
#include "zones/fences/ClosestFence.hpp"
#include "zones/fences/FenceCollection.hpp"

namespace zanthe {
namespace {

// The geometry is pasted in as raw JSON and the identifier goes between quotes without escaping,
// so it must not contain a quote or a backslash. value() throws if the assembled text does not
// decode.
Fence fence(const std::string& id, const std::string& geometry, const char* accuracy = "low") {
  return json::decode<Fence>(R"({"geoFeatureId": ")" + id + R"(", "name": "n", "geometry": )" +
                             geometry + R"(, "fence": {"accuracy": ")" + accuracy + R"("}})")
      .value();
}

// A circle of 100 m around (10, 50) and a square of about 1.4 km side around (10.1, 50).
const std::string kCircle = R"({"type": "Circle", "coordinates": [10, 50], "radius": 100})";
const std::string kSquare =
    R"({"type": "Polygon", "coordinates": [[[10.09, 49.994], [10.11, 49.994], [10.11, 50.006],
        [10.09, 50.006], [10.09, 49.994]]]})";

std::vector<std::string> ids(const std::vector<Fence>& fences) {
  std::vector<std::string> out;
  for (const auto& f : fences) out.push_back(f.geoFeatureId());
  return out;
}

const auto kAll = [](const Fence&) { return true; };

TEST(FenceCollectionTest, EmptyCollection) {
  const FenceCollection empty({});
  const auto closest = empty.closestFence(GeoPoint(10, 50));
  EXPECT_FALSE(closest.fence);
  // This literal is the largest finite double, the distance reported when there is no fence to
  // measure to.
  EXPECT_EQ(closest.distanceToFence, 1.7976931348623157e308);
  EXPECT_TRUE(empty.fencesHitting(GeoPoint(10, 50), kAll).empty());
  EXPECT_TRUE(empty.fencesEnclosing(GeoCircle(GeoPoint(10, 50), 5)).empty());
}

// A fence at distance 0 is not a candidate for the closest one, so the answer is the nearest fence
// that the reference point is still outside of.
TEST(FenceCollectionTest, ClosestSkipsFencesTheReferenceTouches) {
  const GeoPoint centre(10, 50);
  const FenceCollection fences({fence("here", R"({"type": "Point", "coordinates": [10, 50]})"),
                                fence("far", kSquare), fence("near", kCircle)});
  // Inside the circle: distance 0 to "here" and to "near", so the square is the closest.
  const auto closest = fences.closestFence(centre);
  ASSERT_TRUE(closest.fence);
  EXPECT_EQ(closest.fence->geoFeatureId(), "far");
  // The nearest part of the square is its western edge at longitude 10.09, about 6.4 km from the
  // centre.
  EXPECT_NEAR(closest.distanceToFence, GeoPoint(10.09, 50).distanceTo(centre), 20);

  const auto outside = fences.closestFence(GeoPoint(10, 50.01));
  EXPECT_EQ(outside.fence->geoFeatureId(), "near");
  // 0.01 degrees of latitude is about 1112 m, less the radius of 100 m. The point fence "here" is
  // now a candidate too, but at the full 1112 m it loses to the circle.
  EXPECT_NEAR(outside.distanceToFence, 1112 - 100, 5);
}

// Results come in the order in which the fences were given. A lookup keyed by shape would merge
// zone-a and zone-b, lose one of them and hand the filter the wrong accuracy.
TEST(FenceCollectionTest, FencesWithTheSameShapeAreEachFoundAsThemselves) {
  const FenceCollection fences(
      {fence("zone-a", kCircle, "high"), fence("zone-b", kCircle, "low"), fence("sq", kSquare)});
  EXPECT_EQ(ids(fences.fencesHitting(GeoPoint(10, 50), kAll)),
            (std::vector<std::string>{"zone-a", "zone-b"}));
  // The filter sees each fence, not the last one with that shape.
  const auto lowOnly = [](const Fence& f) { return f.accuracy() == Fence::FenceAccuracy::low; };
  EXPECT_EQ(ids(fences.fencesHitting(GeoPoint(10, 50), lowOnly)),
            (std::vector<std::string>{"zone-b"}));
  EXPECT_EQ(ids(fences.fencesEnclosing(GeoCircle(GeoPoint(10, 50), 10))),
            (std::vector<std::string>{"zone-a", "zone-b"}));
  // Equal distances: the earlier fence wins.
  EXPECT_EQ(fences.closestFence(GeoPoint(10, 50.01)).fence->geoFeatureId(), "zone-a");
}

TEST(FenceCollectionTest, IndexedCollectionFindsEveryTwin) {
  // Enough fences for the geometry collection to index them.
  std::vector<Fence> many;
  for (int i = 0; i < 40; ++i) {
    // The integer division gives two neighbouring fences the same centre: i = 10 and i = 11 both
    // yield 10 + 5 * 0.01 = 10.05. The 20 centres lie about 715 m apart, so the 100 m circles of
    // different pairs do not overlap and a query at one centre finds exactly one pair.
    const std::string circle = R"({"type": "Circle", "coordinates": [)" +
                               std::to_string(10 + (i / 2) * 0.01) + R"(, 50], "radius": 100})";
    many.push_back(fence(std::string("f") += std::to_string(i), circle));
  }
  const FenceCollection fences(many);
  EXPECT_EQ(ids(fences.fencesHitting(GeoPoint(10.05, 50), kAll)),
            (std::vector<std::string>{"f10", "f11"}));
  EXPECT_EQ(ids(fences.fencesEnclosing(GeoCircle(GeoPoint(10.05, 50), 10))),
            (std::vector<std::string>{"f10", "f11"}));
  // Accepts only the second fence of the pair, which must be found even though the filter turns
  // down its twin.
  const auto odd = [](const Fence& f) { return f.geoFeatureId() == "f11"; };
  EXPECT_EQ(ids(fences.fencesHitting(GeoPoint(10.05, 50), odd)), (std::vector<std::string>{"f11"}));
  EXPECT_EQ(fences.closestFence(GeoPoint(10.05, 50.01)).fence->geoFeatureId(), "f10");
}

TEST(FenceCollectionTest, FilterAndEnclosure) {
  const FenceCollection fences({fence("circle", kCircle), fence("square", kSquare)});
  // The filter decides after the geometry matches, so a filter that refuses each fence leaves the
  // result empty although the point is inside the circle.
  EXPECT_TRUE(fences.fencesHitting(GeoPoint(10, 50), [](const Fence&) { return false; }).empty());

  EXPECT_EQ(ids(fences.fencesEnclosing(GeoCircle(GeoPoint(10.1, 50), 50))),
            (std::vector<std::string>{"square"}));
  // An accuracy circle across the square's edge is hit but not enclosed.
  const GeoCircle acrossEdge(GeoPoint(10.09, 50), 60);
  EXPECT_TRUE(fences.fencesEnclosing(acrossEdge).empty());
  EXPECT_EQ(ids(fences.fencesHitting(acrossEdge, kAll)), (std::vector<std::string>{"square"}));
  // A segment through the circle hits it although neither end is inside.
  EXPECT_EQ(ids(fences.fencesHitting(GeoLine(GeoPoint(9.99, 50), GeoPoint(10.01, 50)), kAll)),
            (std::vector<std::string>{"circle"}));
}

TEST(FenceCollectionTest, ClosestFenceSummaryNoneValue) {
  const ClosestFence none = ClosestFence::none();
  EXPECT_EQ(none.fenceID, "");
  EXPECT_EQ(none.fenceAccuracy, ClosestFence::FenceAccuracy::unknown);
  EXPECT_EQ(none.distance, std::numeric_limits<double>::max());
  EXPECT_EQ(none.locationAccuracy, 3000);
  EXPECT_EQ(none, ClosestFence::none());
  // Only the location accuracy differs from the none value, which shows that equality takes this
  // field into account and not just the identifier and distance.
  ClosestFence other = none;
  other.locationAccuracy = 65;
  EXPECT_FALSE(other == none);
}

}  // namespace
}  // namespace zanthe
