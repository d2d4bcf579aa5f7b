#include "platform/Beacon.hpp"

namespace zanthe {

bool Beacon::isIn(const BeaconRegion& region) const {
  if (proximityUuid != region.proximityUuid) return false;
  if (!region.major) return !region.minor;
  if (*region.major != major) return false;
  return !region.minor || *region.minor == minor;
}

}  // namespace zanthe
