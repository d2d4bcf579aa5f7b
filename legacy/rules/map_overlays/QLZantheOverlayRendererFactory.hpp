// QLZantheOverlayRendererFactory: the renderer for each overlay of the zones' debugging map, made
// once per overlay and kept, so a map asking again (each time the overlay scrolls into view) gets
// the same renderer, with the tint it was given.
//
//   QLZantheOverlayRendererFactory renderers;
//   auto renderer = renderers.rendererForOverlay(fenceOverlay);
//   renderers.setTintColor(MapColor::rgba(0, 0.7, 0, 1), *checkedInFence);  // highlight it
//
// The renderer by overlay kind: a fence (QLFenceInfoRangeOverlay) or a plain shape
// (MapShapeOverlay) is drawn as its shape by `geometryRendererFactory()` (a point fence gets
// none); a beacon's range (QLBeaconInfoRangeOverlay) by QLBeaconRangeOverlayRenderer; an icon
// (QLSpatialObjectIconOverlay and its beacon kind) by QLSpatialObjectIconOverlayRenderer. Any
// other overlay gets none, and nothing is cached for it.
//
// These overlays live with the rules rather than with the map rectangles of the infrastructure
// (legacy/infrastructure/map_overlays/QLMapRect.hpp), on which they build: they take the fence and
// beacon records (QLFenceInfo, QLBeaconInfo) and the shapes of the rule sets, which are defined in
// this later layer.
//
// The cache holds each overlay with its renderer until `removeRendererForOverlay`; identity is the
// overlay object. Not shared: use a factory on one queue (the map's, normally the main queue).
// Renderers it hands out may draw on other threads.
#pragma once

#include <memory>
#include <unordered_map>

#include "legacy/rules/QLPSpatialObjectInfo.hpp"
#include "legacy/rules/map_overlays/QLGeometryRendererFactory.hpp"
#include "platform/MapOverlayRenderer.hpp"

namespace zanthe {

class QLZantheOverlayRendererFactory {
 public:
  QLZantheOverlayRendererFactory() = default;

  // The cached renderer of `overlay`, or a new one, cached. Null for a null overlay or one of no
  // kind above.
  std::shared_ptr<MapOverlayRenderer> rendererForOverlay(
      const std::shared_ptr<const MapOverlay>& overlay);
  // An overlay that marks a place rather than an area: an icon, or a fence whose shape is a point.
  bool isPointOverlay(const MapOverlay& overlay) const;
  // Makes `renderer` the one `rendererForOverlay` answers for `overlay` (replacing any before).
  // A null renderer or overlay is ignored.
  void cacheRenderer(std::shared_ptr<MapOverlayRenderer> renderer,
                     const std::shared_ptr<const MapOverlay>& overlay);
  void removeRendererForOverlay(const MapOverlay& overlay);
  // Tints the cached renderers of the overlays that stand for `spatialObject` (the same record or
  // one of the same identifier): a beacon range takes it as its tint; a shape as its stroke colour
  // and, at the opacity its fill had, its fill colour. Icons keep their image. Renderers made
  // later start from the factories' colours.
  void setTintColor(const MapColor& color, const QLPSpatialObjectInfo& spatialObject);

  // The style of fence and shape renderers made from now on.
  QLGeometryRendererFactory& geometryRendererFactory() { return geometryRendererFactory_; }

 private:
  std::shared_ptr<MapOverlayRenderer> makeRenderer(
      const std::shared_ptr<const MapOverlay>& overlay) const;

  struct Cached {
    std::shared_ptr<const MapOverlay> overlay;  // kept, so its address names no other overlay
    std::shared_ptr<MapOverlayRenderer> renderer;
  };

  QLGeometryRendererFactory geometryRendererFactory_;
  std::unordered_map<const MapOverlay*, Cached> cache_;
};

}  // namespace zanthe
