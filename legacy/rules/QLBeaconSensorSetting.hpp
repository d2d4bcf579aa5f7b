// QLBeaconSensorSetting: one beacon range of the beacon sensor: a beacon with a proximity, the
// proximity it has to reach (among the ranges to watch) or the one it was seen at (among the
// ranges detected).
//
//   auto range = std::make_shared<const QLBeaconSensorSetting>(beacon, 2);  // near or nearer
//   QLBeaconSensorSetting::proximityName(range->proximity());              // "Near"
//
// Immutable once made; share it across threads freely.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "legacy/rules/QLBeacon.hpp"

namespace zanthe {

class QLBeaconSensorSetting {
 public:
  QLBeaconSensorSetting(std::shared_ptr<const QLBeacon> beacon, int proximity)
      : beacon_(std::move(beacon)), proximity_(proximity) {}

  const std::shared_ptr<const QLBeacon>& beacon() const { return beacon_; }
  int proximity() const { return proximity_; }

  // The same beacon (by ID) at the same proximity.
  bool isEqual(const QLBeaconSensorSetting& other) const {
    return proximity_ == other.proximity_ && beacon_ && other.beacon_ &&
           beacon_->ID() == other.beacon_->ID();
  }

  // "Unknown", "Immediate", "Near" or "Far"; "Unknown" for any other value.
  static std::string proximityName(int proximity);

 private:
  std::shared_ptr<const QLBeacon> beacon_;
  int proximity_;
};

}  // namespace zanthe
