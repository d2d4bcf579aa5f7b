/*
 * Draws a beacon's range and a fence's area on one thread while another keeps changing their
 * tints, and counts each drawn colour that is none of the expected ones. Both threads share the
 * two renderers that one factory made and cached: the drawing thread calls them directly, the
 * tinting thread reaches them through the factory by their record. A flag ends the drawing loop.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "legacy/rules/QLBeaconInfo.hpp"
#include "legacy/rules/QLFenceInfo.hpp"
#include "legacy/rules/geometry/QLCircle.hpp"
#include "legacy/rules/map_overlays/QLBeaconInfoRangeOverlay.hpp"
#include "legacy/rules/map_overlays/QLBeaconRangeOverlayRenderer.hpp"
#include "legacy/rules/map_overlays/QLFenceInfoRangeOverlay.hpp"
#include "legacy/rules/map_overlays/QLZantheOverlayRendererFactory.hpp"
#include "testing/RecordingMapDrawingContext.hpp"

namespace zanthe {
namespace {

// The map draws its tiles on a thread of its own while the main queue tints the renderers (a
// check-in highlights its beacon and fence): every draw sees one whole colour, one set or the
// other, never a mix.
TEST(QLMapOverlaysConcurrencyTest, TintWhileATileThreadDraws) {
  const auto door = std::make_shared<const QLBeaconInfo>(
      "b-1", "Door", "F7826DA6-4FA2-4E98-8024-BC5B71E0893E", 1, 7);
  const auto depot = std::make_shared<const QLFenceInfo>(
      "f-1", "Depot", 1, std::make_shared<QLCircle>(QLPoint(10.0, 60.0), 50.0));
  QLZantheOverlayRendererFactory renderers;
  const auto range = renderers.rendererForOverlay(
      std::make_shared<const QLBeaconInfoRangeOverlay>(door, LocationCoordinate2D{60, 10}, 30.0));
  const auto area =
      renderers.rendererForOverlay(std::make_shared<const QLFenceInfoRangeOverlay>(depot));
  ASSERT_TRUE(range && area);

  const MapColor red = MapColor::rgba(1, 0, 0, 1), green = MapColor::rgba(0, 1, 0, 1);
  constexpr int kRounds = 500;
  std::atomic<bool> done{false};
  std::atomic<int> mixed{0};
  std::thread tiles([&] {
    const MapRect world{{0, 0}, {kMapSizeWorld, kMapSizeWorld}};
    while (!done.load()) {
      RecordingMapDrawingContext context;
      range->drawMapRect(world, 1.0, context);
      area->drawMapRect(world, 1.0, context);
      for (const auto& draw : context.draws) {
        // Fills are drawn with a lower alpha than their tint, so only red, green and blue are
        // compared.
        const MapColor opaque = draw.color.withAlpha(1);
        // The defaults count as whole colours because drawing may start before the first tint.
        if (!(opaque == red || opaque == green ||
              opaque == QLBeaconRangeOverlayRenderer::kDefaultTintColor ||
              opaque == QLGeometryRendererFactory::kDefaultStrokeColor)) {
          ++mixed;
        }
      }
    }
  });
  for (int i = 0; i < kRounds; ++i) {
    // Beacon and fence always get opposite colours.
    renderers.setTintColor(i % 2 == 0 ? red : green, *door);
    renderers.setTintColor(i % 2 == 0 ? green : red, *depot);
  }
  // Must come before join, or the loop would never end.
  done = true;
  tiles.join();
  EXPECT_EQ(mixed.load(), 0);
  // The last round, i = 499, is odd and leaves the beacon green.
  EXPECT_EQ(dynamic_cast<QLBeaconRangeOverlayRenderer&>(*range).tintColor(), green);
}

}  // namespace
}  // namespace zanthe
