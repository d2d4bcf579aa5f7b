/*
 * Takes a fence's anchor and map rectangle from its shape once, at construction.
 */
#include "legacy/rules/map_overlays/QLFenceInfoRangeOverlay.hpp"

#include <utility>

#include "legacy/infrastructure/map_overlays/QLMapRect.hpp"
#include "legacy/rules/geometry/QLBoundingBox.hpp"
#include "legacy/rules/map_overlays/QLSpatialObjectIconOverlay.hpp"

namespace zanthe {

// The later members read fenceInfo_, since the parameter has been moved from; fenceInfo_ must stay
// declared first. A null record is accepted and gives no position.
QLFenceInfoRangeOverlay::QLFenceInfoRangeOverlay(std::shared_ptr<const QLFenceInfo> fenceInfo)
    : fenceInfo_(std::move(fenceInfo)),
      coordinate_(QLCoordinateOfSpatialObject(fenceInfo_.get())),
      boundingMapRect_(fenceInfo_ && fenceInfo_->geometry()
                           ? QLMapRectForCoordinateRegion(
                                 fenceInfo_->geometry()->boundingBox().coordinateRegion())
                           : kMapRectNull) {}

}  // namespace zanthe
