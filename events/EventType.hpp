// EventType: the four kinds of trigger event, with the raw values the older layer receives and
// the texts written as "eventType" in JSON.
//
//   toString(EventType::fenceExited);   // "fenceExited"
//   eventTypeFromRawValue(4);           // nothing
#pragma once

#include <optional>
#include <string_view>

namespace zanthe {

enum class EventType : int {
  fenceEntered = 0,
  fenceExited = 1,
  beaconDetected = 2,
  beaconLost = 3
};

constexpr int rawValue(EventType type) {
  return static_cast<int>(type);
}

std::string_view toString(EventType type);
std::optional<EventType> eventTypeFromRawValue(long long raw);
std::optional<EventType> eventTypeFromString(std::string_view text);

}  // namespace zanthe
