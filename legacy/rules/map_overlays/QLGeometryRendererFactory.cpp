/*
 * Turns a geometry into a map outline chosen by its kind, then wraps the outline in a renderer
 * that receives a copy of the factory's current style. A kind without an outline ends the path
 * early with a null renderer.
 */
#include "legacy/rules/map_overlays/QLGeometryRendererFactory.hpp"

#include <utility>
#include <vector>

#include "legacy/rules/geometry/QLBoundingBox.hpp"
#include "legacy/rules/geometry/QLCircle.hpp"
#include "legacy/rules/geometry/QLPolygonal.hpp"

namespace zanthe {

namespace {

template <class Points>
std::vector<LocationCoordinate2D> coordinatesOf(const Points& points) {
  std::vector<LocationCoordinate2D> out;
  out.reserve(points.size());
  for (const QLPoint& point : points) out.push_back(point.coordinate());
  return out;
}

}  // namespace

std::optional<MapShape> QLMapShapeForGeometry(const QLGeometry& geometry) {
  // The static_casts below rely on kind() matching the concrete class, so a new kind needs its own
  // case here; otherwise it falls through to no outline.
  switch (geometry.kind()) {
    case QLGeometryKind::point:
      return std::nullopt;
    case QLGeometryKind::circle: {
      const auto& circle = static_cast<const QLCircle&>(geometry);
      return MapCircle{circle.center().coordinate(), circle.radius()};
    }
    case QLGeometryKind::box:
      return MapPolygon{coordinatesOf(static_cast<const QLBoundingBox&>(geometry).vertices())};
    case QLGeometryKind::polygonal: {
      const auto& polygonal = static_cast<const QLPolygonal&>(geometry);
      auto coordinates = coordinatesOf(polygonal.vertices());
      // Only closed vertex lists have an inside to fill; open ones stay lines.
      if (polygonal.isClosed()) return MapPolygon{std::move(coordinates)};
      return MapPolyline{std::move(coordinates)};
    }
  }
  return std::nullopt;
}

std::shared_ptr<MapShapeRenderer> QLGeometryRendererFactory::rendererForGeometry(
    const QLGeometry& geometry, std::shared_ptr<const MapOverlay> overlay) const {
  auto shape = QLMapShapeForGeometry(geometry);
  if (!shape) return nullptr;
  // The outline is copied here because the next line moves it into the renderer.
  if (!overlay) overlay = std::make_shared<const MapShapeOverlay>(*shape);
  auto renderer = std::make_shared<MapShapeRenderer>(std::move(overlay), std::move(*shape));
  applyStyle(*renderer);
  return renderer;
}

void QLGeometryRendererFactory::applyStyle(MapShapeRenderer& renderer) const {
  renderer.setFillColor(fillColor_);
  renderer.setStrokeColor(strokeColor_);
  renderer.setLineWidth(strokeWidth_);
  renderer.setAlpha(alpha_);
}

}  // namespace zanthe
