// QLFenceInfoRangeOverlay: a fence on the map — anchored at the centre of its shape (the shape's
// centroid: a circle's centre, the mean of a polygon's or line's vertices, a box's middle), with
// the bounding rectangle of the shape's latitude/longitude box.
//
//   auto fence = std::make_shared<const QLFenceInfoRangeOverlay>(QLFenceInfo::infoForFence(f));
//   renderers.rendererForOverlay(fence);  // the shape, filled and stroked
//
// A record without a shape has no position (kLocationCoordinate2DInvalid, kMapRectNull).
// Immutable: share it across threads freely.
#pragma once

#include <memory>

#include "legacy/rules/QLFenceInfo.hpp"
#include "legacy/rules/map_overlays/QLPSpatialObjectInfoOverlay.hpp"
#include "platform/MapOverlay.hpp"

namespace zanthe {

class QLFenceInfoRangeOverlay final : public MapOverlay, public QLPSpatialObjectInfoOverlay {
 public:
  explicit QLFenceInfoRangeOverlay(std::shared_ptr<const QLFenceInfo> fenceInfo);

  const std::shared_ptr<const QLFenceInfo>& fenceInfo() const { return fenceInfo_; }
  std::shared_ptr<const QLPSpatialObjectInfo> spatialObjectInfo() const override {
    return fenceInfo_;
  }

  LocationCoordinate2D coordinate() const override { return coordinate_; }
  MapRect boundingMapRect() const override { return boundingMapRect_; }

 private:
  std::shared_ptr<const QLFenceInfo> fenceInfo_;
  LocationCoordinate2D coordinate_;
  MapRect boundingMapRect_;
};

}  // namespace zanthe
