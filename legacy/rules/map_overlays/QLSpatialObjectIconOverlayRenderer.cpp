/*
 * Draws the icon's image into its overlay's rectangle for tiles that meet it.
 */
#include "legacy/rules/map_overlays/QLSpatialObjectIconOverlayRenderer.hpp"

namespace zanthe {

void QLSpatialObjectIconOverlayRenderer::drawMapRect(const MapRect& mapRect, double /*zoomScale*/,
                                                     MapDrawingContext& context) const {
  if (!icon_) return;
  const MapRect rect = icon_->boundingMapRect();
  // Written as a negated test so NaN sizes are skipped too, as is a zero scale.
  if (!(rect.size.width > 0 && rect.size.height > 0) || !rect.intersects(mapRect)) return;
  context.setAlpha(alpha());
  context.drawImage(icon_->iconImage(), rect);
}

}  // namespace zanthe
