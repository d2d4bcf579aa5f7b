// RangedBeacon: one beacon as ranging reports it, with how near it seems.
//
//   RangedBeacon b{.proximityUuid = uuid, .major = 7, .minor = 1, .proximity = Proximity::near};
//   bool mine = b.isIn(doorRegion);
#pragma once

#include "platform/Location.hpp"
#include "platform/Region.hpp"
#include "platform/Uuid.hpp"

namespace zanthe {

struct RangedBeacon {
  Uuid proximityUuid;
  int major = 0;
  int minor = 0;
  Proximity proximity = Proximity::unknown;
  double accuracy = -1;  // metres to the beacon, estimated; negative when unknown
  int rssi = 0;          // dBm; 0 when unknown

  // Whether `region` stands for this beacon.
  bool isIn(const BeaconRegion& region) const;

  bool operator==(const RangedBeacon&) const = default;
};

}  // namespace zanthe
