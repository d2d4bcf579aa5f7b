#include "platform/RangedBeacon.hpp"

namespace zanthe {

bool RangedBeacon::isIn(const BeaconRegion& region) const {
  if (proximityUuid != region.proximityUuid) return false;
  if (!region.major) return !region.minor;
  if (*region.major != major) return false;
  return !region.minor || *region.minor == minor;
}

}  // namespace zanthe
