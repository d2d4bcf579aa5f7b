/*
 * Computes a shape's rectangle and path once at construction, then draws from them tile by tile.
 * The shape data stays constant afterwards, so drawMapRect reads it without the lock; colours and
 * line width can change between draws and are copied under the mutex first.
 */
#include "platform/MapShapeRenderer.hpp"

#include <utility>

namespace zanthe {

// The rectangle and path are computed from shape_, since the shape argument has been moved from by
// then.
MapShapeRenderer::MapShapeRenderer(std::shared_ptr<const MapOverlay> overlay, MapShape shape)
    : MapOverlayRenderer(std::move(overlay)),
      shape_(std::move(shape)),
      shapeRect_(MapShapeBoundingMapRect(shape_)),
      path_(MapShapePath(shape_)) {}

MapColor MapShapeRenderer::fillColor() const {
  std::lock_guard lock(mutex_);
  return fillColor_;
}

void MapShapeRenderer::setFillColor(const MapColor& color) {
  std::lock_guard lock(mutex_);
  fillColor_ = color;
}

MapColor MapShapeRenderer::strokeColor() const {
  std::lock_guard lock(mutex_);
  return strokeColor_;
}

void MapShapeRenderer::setStrokeColor(const MapColor& color) {
  std::lock_guard lock(mutex_);
  strokeColor_ = color;
}

double MapShapeRenderer::lineWidth() const {
  std::lock_guard lock(mutex_);
  return lineWidth_;
}

void MapShapeRenderer::setLineWidth(double points) {
  std::lock_guard lock(mutex_);
  lineWidth_ = points;
}

void MapShapeRenderer::drawMapRect(const MapRect& mapRect, double zoomScale,
                                   MapDrawingContext& context) const {
  if (!shapeRect_.intersects(mapRect)) return;
  MapColor fill, stroke;
  double width;
  {
    std::lock_guard lock(mutex_);
    fill = fillColor_;
    stroke = strokeColor_;
    width = lineWidth_;
  }
  // alpha() locks the same non-recursive mutex, so it must come after the block above has released
  // it.
  context.setAlpha(alpha());
  context.setFillColor(fill);
  context.setStrokeColor(stroke);
  // A 2 point line at zoom scale 0.5 is 4 map points wide.
  context.setLineWidth(width / zoomScale);
  if (std::holds_alternative<MapCircle>(shape_)) {
    context.fillEllipseInRect(shapeRect_);
    context.strokeEllipseInRect(shapeRect_);
    return;
  }
  if (path_.closed) context.fillPath(path_);
  context.strokePath(path_);
}

}  // namespace zanthe
