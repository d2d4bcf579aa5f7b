// QLSpatialObjectIconOverlayRenderer: draws an icon overlay's image over its bounding rectangle,
// at the renderer's alpha.
//
//   QLSpatialObjectIconOverlayRenderer renderer(icon);
//   renderer.drawMapRect(tile, zoomScale, context);
//
// Draws nothing for a tile the icon does not meet, an icon without a position, or an image without
// an area. Settings guarded as MapOverlayRenderer says.
#pragma once

#include <memory>

#include "legacy/rules/map_overlays/QLSpatialObjectIconOverlay.hpp"
#include "platform/MapOverlayRenderer.hpp"

namespace zanthe {

class QLSpatialObjectIconOverlayRenderer final : public MapOverlayRenderer {
 public:
  explicit QLSpatialObjectIconOverlayRenderer(
      std::shared_ptr<const QLSpatialObjectIconOverlay> overlay)
      : MapOverlayRenderer(overlay), icon_(std::move(overlay)) {}

  void drawMapRect(const MapRect& mapRect, double zoomScale,
                   MapDrawingContext& context) const override;

 private:
  const std::shared_ptr<const QLSpatialObjectIconOverlay> icon_;
};

}  // namespace zanthe
