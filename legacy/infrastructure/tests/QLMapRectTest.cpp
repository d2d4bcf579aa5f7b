/*
 * Tests map geometry and the annotation that follows a device's position. The geometry part covers
 * the rectangle around two others and the conversion of a coordinate region into map points. In
 * the annotation part position changes may come from any thread but take effect only when the main
 * executor runs; a ManualExecutor plays that role, so the tests can look at the state before and
 * after.
 */
#include "legacy/infrastructure/map_overlays/QLMapRect.hpp"

#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "legacy/infrastructure/map_overlays/QLDeviceMapAnnotation.hpp"
#include "interfaces/QLObservableProperty.hpp"
#include "testing/ManualExecutor.hpp"

namespace zanthe {
namespace {

struct BoundingCase {
  const char* name;
  QLMapRect a, b, covering;
};

// Each pair is tried in both orders, since the result must not depend on it. In the disjoint case
// the right edge is the larger of 10 and 50 + 5, and the bottom edge the larger of 10 and 60 + 5,
// which gives 55 by 65. A rectangle without size still pulls the result to its origin.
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
  // A region without span gives a rectangle without size that lies exactly on the centre's point.
  EXPECT_EQ(QLMapRectForCoordinateRegion({center, {0, 0}}), (QLMapRect{{p.x, p.y}, {0, 0}}));

  const auto positive = QLMapRectForCoordinateRegion({center, {0.2, 0.4}});
  EXPECT_GT(positive.size.width, 0);
  EXPECT_GT(positive.size.height, 0);
  EXPECT_LT(positive.origin.x, p.x);
  EXPECT_LT(positive.origin.y, p.y);  // north is up: smaller y
  // The second span value is the longitude, which maps linearly to x: 0.4 of 360 degrees is that
  // share of the world's width.
  EXPECT_NEAR(positive.size.width, 0.4 / 360 * kQLMapSizeWorld, 1e-6);

  // Negative spans are not normalised; they carry through as a negative width and height, which
  // callers have to expect.
  const auto negative = QLMapRectForCoordinateRegion({center, {-0.2, -0.4}});
  EXPECT_LT(negative.size.width, 0);
  EXPECT_LT(negative.size.height, 0);

  // The equator at 180 degrees west lies on the left edge, half way down the world, so x counts
  // from the date line and y from the top.
  EXPECT_EQ(QLMapPointForCoordinate({0, -180}), (QLMapPoint{0, kQLMapSizeWorld / 2}));
}

class FixedPosition : public QLPDevicePosition {
 public:
  explicit FixedPosition(LocationCoordinate2D c) : c_(c) {}
  LocationCoordinate2D coordinate() const override { return c_; }

 private:
  LocationCoordinate2D c_;
};

// Both changes are only queued by the source thread, so the coordinate is still at its starting
// value after the join. The queued blocks own the annotation: it outlives the reset and goes away
// once the two have run.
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
  // A null position between two real ones must do no harm and must not keep the later one from
  // being applied.
  annotation->positionDidChange(nullptr);
  annotation->positionDidChange(std::make_shared<FixedPosition>(LocationCoordinate2D{3, 4}));
  main->runAll();
  EXPECT_EQ(annotation->coordinate().latitude, 3);
  EXPECT_EQ(annotation->coordinate().longitude, 4);
}

TEST(QLDeviceMapAnnotationTest, TracksALocationPropertyUntilStopped) {
  auto main = std::make_shared<ManualExecutor>();
  QLObservableProperty<std::optional<Location>> location{"location",
                                                         Location{.coordinate = {50.5, 8.25}}};
  auto annotation = QLDeviceMapAnnotation::create(main);
  EXPECT_EQ(annotation->subtitle(), "");
  EXPECT_EQ(annotation->positionObservation(), nullptr);

  // Starting also delivers the property's current value, through the main executor: the coordinate
  // below is set without any call to set.
  annotation->startTrackingDeviceLocation(location);
  ASSERT_NE(annotation->positionObservation(), nullptr);
  main->runAll();
  EXPECT_EQ(annotation->coordinate(), (LocationCoordinate2D{50.5, 8.25}));
  // The subtitle gives latitude and longitude with six decimals; before a position has arrived it
  // is empty.
  EXPECT_EQ(annotation->subtitle(), "50.500000, 8.250000");

  // A lost location is followed by a new one before main runs; the new one must still be applied.
  location.set(std::nullopt);
  location.set(Location{.coordinate = {-33.9, 151.2}});
  main->runAll();
  EXPECT_EQ(annotation->coordinate(), (LocationCoordinate2D{-33.9, 151.2}));

  // Starting again replaces the observation instead of adding a second one.
  annotation->startTrackingDeviceLocation(location);
  EXPECT_EQ(location.observationCount(), 1u);
  annotation->stopTrackingDeviceLocation();
  EXPECT_EQ(annotation->positionObservation(), nullptr);
  EXPECT_EQ(location.observationCount(), 0u);
  // Drains what the restart queued, so that the 0 below speaks only for the change made after
  // stopping.
  main->runAll();
  location.set(Location{.coordinate = {1, 2}});
  EXPECT_EQ(main->runAll(), 0u);

  // An annotation let go while tracking leaves no observer behind.
  annotation->startTrackingDeviceLocation(location);
  // Runs the queued work first, because a pending block would keep the annotation alive past the
  // reset and with it the observation.
  main->runAll();
  annotation.reset();
  EXPECT_EQ(location.observationCount(), 0u);
}

}  // namespace
}  // namespace zanthe
