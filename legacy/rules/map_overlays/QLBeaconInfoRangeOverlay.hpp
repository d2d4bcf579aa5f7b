// QLBeaconInfoRangeOverlay: the reach of a beacon on the map — a circle of `range` metres around
// where the beacon is. A beacon's record carries no position or reach, so the caller gives both
// (where it was seen or mounted; how far it is heard, e.g. the distance of its required
// proximity).
//
//   auto reach = std::make_shared<const QLBeaconInfoRangeOverlay>(beaconInfo, seenAt, 30.0);
//   renderers.rendererForOverlay(reach);  // a QLBeaconRangeOverlayRenderer
//
// The bounding rectangle is that of the circle's latitude/longitude box, as for a circular fence.
// A negative or non-finite range counts as 0; an invalid coordinate gives no position
// (kMapRectNull). Immutable: share it across threads freely.
#pragma once

#include <memory>

#include "legacy/rules/QLBeaconInfo.hpp"
#include "legacy/rules/map_overlays/QLPSpatialObjectInfoOverlay.hpp"
#include "platform/MapOverlay.hpp"

namespace zanthe {

class QLBeaconInfoRangeOverlay final : public MapOverlay, public QLPSpatialObjectInfoOverlay {
 public:
  QLBeaconInfoRangeOverlay(std::shared_ptr<const QLBeaconInfo> beaconInfo,
                           LocationCoordinate2D coordinate, double range);

  const std::shared_ptr<const QLBeaconInfo>& beaconInfo() const { return beaconInfo_; }
  std::shared_ptr<const QLPSpatialObjectInfo> spatialObjectInfo() const override {
    return beaconInfo_;
  }
  // Metres.
  double range() const { return range_; }

  LocationCoordinate2D coordinate() const override { return coordinate_; }
  MapRect boundingMapRect() const override { return boundingMapRect_; }

 private:
  std::shared_ptr<const QLBeaconInfo> beaconInfo_;
  LocationCoordinate2D coordinate_;
  double range_;
  MapRect boundingMapRect_;
};

}  // namespace zanthe
