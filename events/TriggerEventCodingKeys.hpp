// TriggerEventCodingKeys: the one set of JSON member names of all trigger-event kinds, in their
// declared order (not the order of writing, which each kind's writer sets).
//
//   triggerEventCodingKeyFromString("distance");  // TriggerEventCodingKeys::distance
//   triggerEventCodingKeyFromString("Distance");  // nothing: names match exactly
#pragma once

#include <optional>
#include <string_view>

namespace zanthe {

enum class TriggerEventCodingKeys {
  eventType,
  eventTime,
  fenceId,
  fenceName,
  beaconId,
  beaconName,
  applicationState,
  distance,
  distanceRequired,
  dwellTime,
  proximity,
  locations,
  triggerEngine,
};

std::string_view toString(TriggerEventCodingKeys key);
std::optional<TriggerEventCodingKeys> triggerEventCodingKeyFromString(std::string_view text);

}  // namespace zanthe
