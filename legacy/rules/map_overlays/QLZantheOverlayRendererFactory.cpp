#include "legacy/rules/map_overlays/QLZantheOverlayRendererFactory.hpp"

#include <utility>

#include "legacy/rules/map_overlays/QLBeaconRangeOverlayRenderer.hpp"
#include "legacy/rules/map_overlays/QLFenceInfoRangeOverlay.hpp"
#include "legacy/rules/map_overlays/QLPSpatialObjectInfoOverlay.hpp"
#include "legacy/rules/map_overlays/QLSpatialObjectIconOverlayRenderer.hpp"

namespace zanthe {

std::shared_ptr<MapOverlayRenderer> QLZantheOverlayRendererFactory::rendererForOverlay(
    const std::shared_ptr<const MapOverlay>& overlay) {
  if (!overlay) return nullptr;
  if (const auto found = cache_.find(overlay.get()); found != cache_.end()) {
    return found->second.renderer;
  }
  auto renderer = makeRenderer(overlay);
  if (renderer) cache_[overlay.get()] = {overlay, renderer};
  return renderer;
}

std::shared_ptr<MapOverlayRenderer> QLZantheOverlayRendererFactory::makeRenderer(
    const std::shared_ptr<const MapOverlay>& overlay) const {
  if (auto fence = std::dynamic_pointer_cast<const QLFenceInfoRangeOverlay>(overlay)) {
    const auto& info = fence->fenceInfo();
    if (!info || !info->geometry()) return nullptr;
    return geometryRendererFactory_.rendererForGeometry(*info->geometry(), overlay);
  }
  if (auto shape = std::dynamic_pointer_cast<const MapShapeOverlay>(overlay)) {
    auto renderer = std::make_shared<MapShapeRenderer>(shape);
    geometryRendererFactory_.applyStyle(*renderer);
    return renderer;
  }
  if (auto range = std::dynamic_pointer_cast<const QLBeaconInfoRangeOverlay>(overlay)) {
    return std::make_shared<QLBeaconRangeOverlayRenderer>(std::move(range));
  }
  if (auto icon = std::dynamic_pointer_cast<const QLSpatialObjectIconOverlay>(overlay)) {
    return std::make_shared<QLSpatialObjectIconOverlayRenderer>(std::move(icon));
  }
  return nullptr;
}

bool QLZantheOverlayRendererFactory::isPointOverlay(const MapOverlay& overlay) const {
  if (dynamic_cast<const QLSpatialObjectIconOverlay*>(&overlay) != nullptr) return true;
  const auto* fence = dynamic_cast<const QLFenceInfoRangeOverlay*>(&overlay);
  if (fence == nullptr || !fence->fenceInfo() || !fence->fenceInfo()->geometry()) return false;
  return fence->fenceInfo()->geometry()->kind() == QLGeometryKind::point;
}

void QLZantheOverlayRendererFactory::cacheRenderer(
    std::shared_ptr<MapOverlayRenderer> renderer,
    const std::shared_ptr<const MapOverlay>& overlay) {
  if (!renderer || !overlay) return;
  cache_[overlay.get()] = {overlay, std::move(renderer)};
}

void QLZantheOverlayRendererFactory::removeRendererForOverlay(const MapOverlay& overlay) {
  cache_.erase(&overlay);
}

void QLZantheOverlayRendererFactory::setTintColor(const MapColor& color,
                                                  const QLPSpatialObjectInfo& spatialObject) {
  for (const auto& [key, cached] : cache_) {
    const auto* standsFor = dynamic_cast<const QLPSpatialObjectInfoOverlay*>(key);
    if (standsFor == nullptr || !QLOverlayStandsFor(*standsFor, spatialObject)) continue;
    if (auto* range = dynamic_cast<QLBeaconRangeOverlayRenderer*>(cached.renderer.get())) {
      range->setTintColor(color);
    } else if (auto* shape = dynamic_cast<MapShapeRenderer*>(cached.renderer.get())) {
      shape->setStrokeColor(color);
      shape->setFillColor(color.withAlpha(shape->fillColor().alpha));
    }
  }
}

}  // namespace zanthe
