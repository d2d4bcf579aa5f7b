/*
 * Places an icon at a given coordinate or at the centroid of the object's shape, and sizes its map
 * rectangle from the image's pixels, the scale and the latitude.
 */
#include "legacy/rules/map_overlays/QLSpatialObjectIconOverlay.hpp"

#include <cmath>
#include <utility>

#include "legacy/rules/geometry/QLPoint.hpp"

namespace zanthe {

namespace {

// NaN and infinity also become 0, so they cannot spread into the rectangle.
double nonNegative(double value) {
  return std::isfinite(value) && value > 0 ? value : 0;
}

}  // namespace

LocationCoordinate2D QLCoordinateOfSpatialObject(const QLPSpatialObjectInfo* spatialObject) {
  if (spatialObject == nullptr || !spatialObject->geometry()) return kLocationCoordinate2DInvalid;
  return spatialObject->geometry()->centroid().coordinate();
}

// The pointer is copied, not moved, into the delegated call, because a neighbouring argument reads
// it and argument order is unspecified.
QLSpatialObjectIconOverlay::QLSpatialObjectIconOverlay(
    std::shared_ptr<const QLPSpatialObjectInfo> spatialObject, MapImage iconImage, double scaling)
    : QLSpatialObjectIconOverlay(spatialObject, QLCoordinateOfSpatialObject(spatialObject.get()),
                                 std::move(iconImage), scaling) {}

QLSpatialObjectIconOverlay::QLSpatialObjectIconOverlay(
    std::shared_ptr<const QLPSpatialObjectInfo> spatialObject, LocationCoordinate2D coordinate,
    MapImage iconImage, double scaling)
    : spatialObject_(std::move(spatialObject)),
      coordinate_(coordinate),
      iconImage_(std::move(iconImage)),
      scale_(nonNegative(scaling)) {}

MapRect QLSpatialObjectIconOverlay::boundingMapRect() const {
  if (!coordinate_.isValid()) return kMapRectNull;
  const MapPoint center = MapPointForCoordinate(coordinate_);
  // Map points per image pixel: at scale 0.5 an image 40 wide covers 20 metres, converted at this
  // latitude.
  const double perMetre = MapPointsPerMeterAtLatitude(coordinate_.latitude) * scale_;
  const double width = nonNegative(iconImage_.width) * perMetre;
  const double height = nonNegative(iconImage_.height) * perMetre;
  return {{center.x - width / 2, center.y - height / 2}, {width, height}};
}

}  // namespace zanthe
