// MapOverlay: something a map draws over an area — its anchor coordinate and the map rectangle
// that covers everything it draws. A map asks an overlay's renderer (MapOverlayRenderer) to draw
// only the parts of the map its bounding rectangle meets.
//
//   class Marker final : public MapOverlay { ... };
//   if (marker.boundingMapRect().intersects(visible)) renderer.drawMapRect(visible, zoom, context);
//
// Overlays are immutable: share them across threads freely.
#pragma once

#include "platform/Location.hpp"
#include "platform/MapGeometry.hpp"

namespace zanthe {

class MapOverlay {
 public:
  virtual ~MapOverlay() = default;

  // Where the overlay is anchored; kLocationCoordinate2DInvalid when it has no position.
  virtual LocationCoordinate2D coordinate() const = 0;
  // Covers everything the overlay draws; kMapRectNull when it has no position.
  virtual MapRect boundingMapRect() const = 0;
};

}  // namespace zanthe
