/*
 * Works out the circle's map rectangle once, at construction, so later reads only return stored
 * values.
 */
#include "legacy/rules/map_overlays/QLBeaconInfoRangeOverlay.hpp"

#include <cmath>
#include <utility>

#include "legacy/infrastructure/map_overlays/QLMapRect.hpp"
#include "legacy/rules/geometry/QLCircle.hpp"

namespace zanthe {

// range_ must stay declared before boundingMapRect_, which reads it: a range of -5 or NaN is
// already 0 when the circle is built.
QLBeaconInfoRangeOverlay::QLBeaconInfoRangeOverlay(std::shared_ptr<const QLBeaconInfo> beaconInfo,
                                                   LocationCoordinate2D coordinate, double range)
    : beaconInfo_(std::move(beaconInfo)),
      coordinate_(coordinate),
      range_(std::isfinite(range) && range > 0 ? range : 0),
      boundingMapRect_(
          coordinate.isValid()
              ? QLMapRectForCoordinateRegion(
                    QLCircle(QLPoint(coordinate), range_).boundingBox().coordinateRegion())
              : kMapRectNull) {}

}  // namespace zanthe
