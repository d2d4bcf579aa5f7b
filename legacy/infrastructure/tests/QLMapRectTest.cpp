#include "legacy/infrastructure/map_overlays/QLMapRect.hpp"

#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "legacy/infrastructure/map_overlays/QLDeviceMapAnnotation.hpp"
#include "testing/ManualExecutor.hpp"

namespace zanthe {
namespace {

struct BoundingCase {
  const char* name;
  QLMapRect a, b, covering;
};

TEST(QLMapRectTest, BoundingRectCoversBoth) {
  const BoundingCase cases[] = {
      {"inner inside outer", {{10, 10}, {5, 5}}, {{0, 0}, {100, 100}}, {{0, 0}, {100, 100}}},
      {"disjoint", {{0, 0}, {10, 10}}, {{50, 60}, {5, 5}}, {{0, 0}, {55, 65}}},
      {"empty one still counts", {{0, 0}, {0, 0}}, {{20, 20}, {10, 10}}, {{0, 0}, {30, 30}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(QLBoundingMapRect(c.a, c.b), c.covering);
    EXPECT_EQ(QLBoundingMapRect(c.b, c.a), c.covering);
  }
}

TEST(QLMapRectTest, RegionRectangleFromNorthWestToSouthEast) {
  const LocationCoordinate2D center{50.0, 8.0};
  const auto p = QLMapPointForCoordinate(center);
  EXPECT_EQ(QLMapRectForCoordinateRegion({center, {0, 0}}), (QLMapRect{{p.x, p.y}, {0, 0}}));

  const auto positive = QLMapRectForCoordinateRegion({center, {0.2, 0.4}});
  EXPECT_GT(positive.size.width, 0);
  EXPECT_GT(positive.size.height, 0);
  EXPECT_LT(positive.origin.x, p.x);
  EXPECT_LT(positive.origin.y, p.y);  // north is up: smaller y
  EXPECT_NEAR(positive.size.width, 0.4 / 360 * kQLMapSizeWorld, 1e-6);

  const auto negative = QLMapRectForCoordinateRegion({center, {-0.2, -0.4}});
  EXPECT_LT(negative.size.width, 0);
  EXPECT_LT(negative.size.height, 0);

  EXPECT_EQ(QLMapPointForCoordinate({0, -180}), (QLMapPoint{0, kQLMapSizeWorld / 2}));
}

class FixedPosition : public QLPDevicePosition {
 public:
  explicit FixedPosition(LocationCoordinate2D c) : c_(c) {}
  LocationCoordinate2D coordinate() const override { return c_; }

 private:
  LocationCoordinate2D c_;
};

TEST(QLDeviceMapAnnotationTest, PositionFromAnotherThreadLandsOnlyWhenMainRuns) {
  auto main = std::make_shared<ManualExecutor>();
  auto annotation = QLDeviceMapAnnotation::create(main);
  std::weak_ptr<QLDeviceMapAnnotation> watched = annotation;
  std::thread source([&] {
    annotation->positionDidChange(std::make_shared<FixedPosition>(LocationCoordinate2D{1, 2}));
    annotation->positionDidChange(std::make_shared<FixedPosition>(LocationCoordinate2D{3, 4}));
  });
  source.join();
  EXPECT_EQ(annotation->coordinate().latitude, 0);
  annotation.reset();
  EXPECT_FALSE(watched.expired());  // the queued change keeps it
  EXPECT_EQ(main->runAll(), 2u);
  EXPECT_TRUE(watched.expired());
}

TEST(QLDeviceMapAnnotationTest, LastPositionWins) {
  auto main = std::make_shared<ManualExecutor>();
  auto annotation = QLDeviceMapAnnotation::create(main);
  annotation->positionDidChange(std::make_shared<FixedPosition>(LocationCoordinate2D{1, 2}));
  annotation->positionDidChange(nullptr);
  annotation->positionDidChange(std::make_shared<FixedPosition>(LocationCoordinate2D{3, 4}));
  main->runAll();
  EXPECT_EQ(annotation->coordinate().latitude, 3);
  EXPECT_EQ(annotation->coordinate().longitude, 4);
}

}  // namespace
}  // namespace zanthe
