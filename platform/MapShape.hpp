// MapShape: the outlines a map draws as overlays — a circle of metres around a centre, a closed
// polygon and an open polyline of coordinates — and MapShapeOverlay, the overlay of one of them.
// The set of kinds is closed: a std::variant, dispatched with std::visit.
//
//   auto overlay = std::make_shared<const MapShapeOverlay>(MapCircle{{50.0, 8.0}, 120.0});
//   MapRect covered = overlay->boundingMapRect();
//
// A circle's radius is in metres; a negative or non-finite radius counts as 0. A shape without
// coordinates has no position (kLocationCoordinate2DInvalid, kMapRectNull).
#pragma once

#include <variant>
#include <vector>

#include "platform/MapDrawingContext.hpp"
#include "platform/MapOverlay.hpp"

namespace zanthe {

struct MapCircle {
  LocationCoordinate2D center;
  double radius = 0;
  bool operator==(const MapCircle&) const = default;
};

struct MapPolygon {
  std::vector<LocationCoordinate2D> coordinates;
  bool operator==(const MapPolygon&) const = default;
};

struct MapPolyline {
  std::vector<LocationCoordinate2D> coordinates;
  bool operator==(const MapPolyline&) const = default;
};

using MapShape = std::variant<MapCircle, MapPolygon, MapPolyline>;

// The circle's centre; the mean of a polygon's or polyline's coordinates.
LocationCoordinate2D MapShapeCoordinate(const MapShape& shape);
// A circle's square of twice its radius around the centre's map point; the smallest rectangle
// over a polygon's or polyline's map points.
MapRect MapShapeBoundingMapRect(const MapShape& shape);
// The map points of a polygon (closed) or polyline (open); empty for a circle.
MapPath MapShapePath(const MapShape& shape);

class MapShapeOverlay final : public MapOverlay {
 public:
  explicit MapShapeOverlay(MapShape shape) : shape_(std::move(shape)) {}

  const MapShape& shape() const { return shape_; }
  LocationCoordinate2D coordinate() const override { return MapShapeCoordinate(shape_); }
  MapRect boundingMapRect() const override { return MapShapeBoundingMapRect(shape_); }

 private:
  MapShape shape_;
};

}  // namespace zanthe
