// QLBeaconInfoIconOverlay: the icon of a beacon. A beacon's record carries no position, so the
// icon is put where the caller knows the beacon to be (where it was seen, or where it was
// mounted).
//
//   auto icon = std::make_shared<const QLBeaconInfoIconOverlay>(beaconInfo, seenAt, pin, 0.2);
//
// Immutable: share it across threads freely.
#pragma once

#include <memory>
#include <utility>

#include "legacy/rules/QLBeaconInfo.hpp"
#include "legacy/rules/map_overlays/QLPSpatialObjectInfoOverlay.hpp"
#include "legacy/rules/map_overlays/QLSpatialObjectIconOverlay.hpp"

namespace zanthe {

class QLBeaconInfoIconOverlay final : public QLSpatialObjectIconOverlay,
                                      public QLPSpatialObjectInfoOverlay {
 public:
  QLBeaconInfoIconOverlay(std::shared_ptr<const QLBeaconInfo> beaconInfo,
                          LocationCoordinate2D coordinate, MapImage iconImage, double iconScale)
      : QLSpatialObjectIconOverlay(beaconInfo, coordinate, std::move(iconImage), iconScale),
        beaconInfo_(std::move(beaconInfo)) {}

  const std::shared_ptr<const QLBeaconInfo>& beaconInfo() const { return beaconInfo_; }
  std::shared_ptr<const QLPSpatialObjectInfo> spatialObjectInfo() const override {
    return beaconInfo_;
  }

 private:
  std::shared_ptr<const QLBeaconInfo> beaconInfo_;
};

}  // namespace zanthe
