/*
 * Draws a beacon's reach as the ellipse that fits the overlay's stored rectangle, with the tint
 * read and written under a mutex.
 */
#include "legacy/rules/map_overlays/QLBeaconRangeOverlayRenderer.hpp"

namespace zanthe {

MapColor QLBeaconRangeOverlayRenderer::tintColor() const {
  std::lock_guard lock(mutex_);
  return tintColor_;
}

void QLBeaconRangeOverlayRenderer::setTintColor(const MapColor& color) {
  std::lock_guard lock(mutex_);
  tintColor_ = color;
}

void QLBeaconRangeOverlayRenderer::drawMapRect(const MapRect& mapRect, double zoomScale,
                                               MapDrawingContext& context) const {
  if (!range_) return;
  const MapRect rect = range_->boundingMapRect();
  if (!rect.intersects(mapRect)) return;
  // Copied once, so fill and outline share one colour even if the tint is set meanwhile.
  const MapColor tint = tintColor();
  context.setAlpha(alpha());
  context.setFillColor(tint.withAlpha(tint.alpha * kFillOpacity));
  context.setStrokeColor(tint);
  // Dividing cancels the zoom: at scale 0.5 the line is 4 map points wide.
  context.setLineWidth(kStrokeWidth / zoomScale);
  context.fillEllipseInRect(rect);
  context.strokeEllipseInRect(rect);
}

}  // namespace zanthe
