#include "legacy/rules/QLBeaconSensorSetting.hpp"

#include "legacy/rules/checkout/QLProximity.hpp"

namespace zanthe {

std::string QLBeaconSensorSetting::proximityName(int proximity) {
  return std::string(QLStringForQLProximity(proximity));
}

}  // namespace zanthe
