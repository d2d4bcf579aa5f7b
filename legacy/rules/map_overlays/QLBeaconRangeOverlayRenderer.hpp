// QLBeaconRangeOverlayRenderer: draws a beacon's range as a disc in its tint colour — filled at a
// fifth of the tint's opacity, outlined with the tint itself, kStrokeWidth screen points wide.
//
//   QLBeaconRangeOverlayRenderer renderer(reach);
//   renderer.setTintColor(MapColor::rgba(1, 0.5, 0, 1));  // e.g. while the beacon is ranged
//
// Draws nothing for a tile the range does not meet or a range without a position. Settings
// (the tint included) guarded as MapOverlayRenderer says.
#pragma once

#include <memory>

#include "legacy/rules/map_overlays/QLBeaconInfoRangeOverlay.hpp"
#include "platform/MapOverlayRenderer.hpp"

namespace zanthe {

class QLBeaconRangeOverlayRenderer final : public MapOverlayRenderer {
 public:
  static constexpr MapColor kDefaultTintColor = MapColor::rgba(0.0, 0.48, 1.0, 1.0);
  static constexpr double kFillOpacity = 0.2;
  static constexpr double kStrokeWidth = 2.0;

  explicit QLBeaconRangeOverlayRenderer(std::shared_ptr<const QLBeaconInfoRangeOverlay> overlay)
      : MapOverlayRenderer(overlay), range_(std::move(overlay)) {}

  MapColor tintColor() const;
  void setTintColor(const MapColor& color);

  void drawMapRect(const MapRect& mapRect, double zoomScale,
                   MapDrawingContext& context) const override;

 private:
  const std::shared_ptr<const QLBeaconInfoRangeOverlay> range_;
  MapColor tintColor_ = kDefaultTintColor;
};

}  // namespace zanthe
