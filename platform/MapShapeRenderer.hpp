// MapShapeRenderer: draws a MapShape for an overlay — a circle or polygon filled and stroked, a
// polyline stroked — with a fill colour, a stroke colour and a line width in screen points.
//
//   auto renderer = std::make_shared<MapShapeRenderer>(overlay, MapPolygon{corners});
//   renderer->setStrokeColor(MapColor::rgba(1, 0, 0, 1));
//
// The overlay is the one the map knows the renderer by; the shape is what is drawn (it may be the
// overlay's own, for a MapShapeOverlay, or one derived from it). Nothing is drawn when the shape's
// bounding rectangle does not meet the tile. Settings guarded as MapOverlayRenderer says.
#pragma once

#include <memory>

#include "platform/MapOverlayRenderer.hpp"
#include "platform/MapShape.hpp"

namespace zanthe {

class MapShapeRenderer final : public MapOverlayRenderer {
 public:
  // Transparent fill, opaque black stroke, 1 point wide, at first.
  MapShapeRenderer(std::shared_ptr<const MapOverlay> overlay, MapShape shape);
  explicit MapShapeRenderer(const std::shared_ptr<const MapShapeOverlay>& overlay)
      : MapShapeRenderer(overlay, overlay->shape()) {}

  const MapShape& shape() const { return shape_; }

  MapColor fillColor() const;
  void setFillColor(const MapColor& color);
  MapColor strokeColor() const;
  void setStrokeColor(const MapColor& color);
  // Screen points, whatever the zoom.
  double lineWidth() const;
  void setLineWidth(double points);

  void drawMapRect(const MapRect& mapRect, double zoomScale,
                   MapDrawingContext& context) const override;

 private:
  const MapShape shape_;
  const MapRect shapeRect_;
  const MapPath path_;
  MapColor fillColor_{0, 0, 0, 0};
  MapColor strokeColor_{0, 0, 0, 1};
  double lineWidth_ = 1;
};

}  // namespace zanthe
