// QLSpatialObjectIconOverlay: an icon on the map where a fence or beacon is — an image laid on the
// ground around the object's coordinate, `scale` metres for each pixel of the image.
//
//   auto icon = std::make_shared<const QLSpatialObjectIconOverlay>(fenceInfo, pin, 0.5);
//   renderers.rendererForOverlay(icon);  // a QLSpatialObjectIconOverlayRenderer
//
// The icon grows and shrinks with the map's zoom like the fences it marks, so its bounding
// rectangle is the same at every zoom. A fence's icon sits at the centre of its shape (the
// shape's centroid); a record without a shape (a beacon) needs the coordinate given. An icon
// without a valid coordinate has no position (kMapRectNull) and is never drawn. A negative or
// non-finite scale counts as 0. Immutable: share it across threads freely.
#pragma once

#include <memory>

#include "legacy/rules/QLPSpatialObjectInfo.hpp"
#include "platform/MapDrawingContext.hpp"
#include "platform/MapOverlay.hpp"

namespace zanthe {

class QLSpatialObjectIconOverlay : public MapOverlay {
 public:
  // At the centre of the object's shape.
  QLSpatialObjectIconOverlay(std::shared_ptr<const QLPSpatialObjectInfo> spatialObject,
                             MapImage iconImage, double scaling);
  QLSpatialObjectIconOverlay(std::shared_ptr<const QLPSpatialObjectInfo> spatialObject,
                             LocationCoordinate2D coordinate, MapImage iconImage, double scaling);

  const std::shared_ptr<const QLPSpatialObjectInfo>& spatialObject() const {
    return spatialObject_;
  }
  const MapImage& iconImage() const { return iconImage_; }
  double scale() const { return scale_; }

  LocationCoordinate2D coordinate() const override { return coordinate_; }
  // The image's width and height times `scale` in metres, centred on the coordinate.
  MapRect boundingMapRect() const override;

 private:
  std::shared_ptr<const QLPSpatialObjectInfo> spatialObject_;
  LocationCoordinate2D coordinate_;
  MapImage iconImage_;
  double scale_;
};

// The centroid of the record's shape; kLocationCoordinate2DInvalid for none.
LocationCoordinate2D QLCoordinateOfSpatialObject(const QLPSpatialObjectInfo* spatialObject);

}  // namespace zanthe
