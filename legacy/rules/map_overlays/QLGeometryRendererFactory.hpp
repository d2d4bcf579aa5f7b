// QLGeometryRendererFactory: renderers for the older layer's shapes, all in one style — fill and
// stroke colour, stroke width in screen points, alpha.
//
//   QLGeometryRendererFactory style(red.withAlpha(0.2), red, 2.0, 0.9);
//   auto renderer = style.rendererForGeometry(*fenceInfo->geometry(), fenceOverlay);
//
// A circle is drawn as a circle, a polygon and a box (its four corners) as a filled and stroked
// polygon, a line as a stroked polyline; a point has no outline and gets no renderer. The
// renderer is made in the style of the moment; changing the style later leaves it as it is.
// Not shared: use a factory on one queue (the map's, normally the main queue).
#pragma once

#include <memory>
#include <optional>

#include "legacy/rules/geometry/QLGeometry.hpp"
#include "platform/MapShape.hpp"
#include "platform/MapShapeRenderer.hpp"

namespace zanthe {

// The outline of `geometry` on the map; none for a point.
std::optional<MapShape> QLMapShapeForGeometry(const QLGeometry& geometry);

class QLGeometryRendererFactory {
 public:
  static constexpr MapColor kDefaultStrokeColor = MapColor::rgba(0.85, 0.1, 0.1, 1.0);
  static constexpr MapColor kDefaultFillColor = kDefaultStrokeColor.withAlpha(0.25);
  static constexpr double kDefaultStrokeWidth = 2.0;

  QLGeometryRendererFactory() = default;
  QLGeometryRendererFactory(MapColor fillColor, MapColor strokeColor, double strokeWidth,
                            double alpha)
      : fillColor_(fillColor),
        strokeColor_(strokeColor),
        strokeWidth_(strokeWidth),
        alpha_(alpha) {}

  // Draws `geometry` for `overlay`; for a null overlay, for a MapShapeOverlay of the geometry's
  // outline. Null for a point.
  std::shared_ptr<MapShapeRenderer> rendererForGeometry(
      const QLGeometry& geometry, std::shared_ptr<const MapOverlay> overlay = nullptr) const;

  const MapColor& fillColor() const { return fillColor_; }
  void setFillColor(const MapColor& color) { fillColor_ = color; }
  const MapColor& strokeColor() const { return strokeColor_; }
  void setStrokeColor(const MapColor& color) { strokeColor_ = color; }
  double strokeWidth() const { return strokeWidth_; }
  void setStrokeWidth(double width) { strokeWidth_ = width; }
  double alpha() const { return alpha_; }
  void setAlpha(double alpha) { alpha_ = alpha; }

  // Gives `renderer` this factory's style.
  void applyStyle(MapShapeRenderer& renderer) const;

 private:
  MapColor fillColor_ = kDefaultFillColor;
  MapColor strokeColor_ = kDefaultStrokeColor;
  double strokeWidth_ = kDefaultStrokeWidth;
  double alpha_ = 1.0;
};

}  // namespace zanthe
