#include "events/TriggerEventCodingKeys.hpp"

#include <array>

namespace zanthe {
namespace {

constexpr std::array<std::string_view, 13> kNames = {
    "eventType",  "eventTime",        "fenceId",      "fenceName",        "beaconId",
    "beaconName", "applicationState", "distance",     "distanceRequired", "dwellTime",
    "proximity",  "locations",        "triggerEngine"};

}  // namespace

std::string_view toString(TriggerEventCodingKeys key) {
  return kNames.at(static_cast<std::size_t>(key));
}

std::optional<TriggerEventCodingKeys> triggerEventCodingKeyFromString(std::string_view text) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == text) return static_cast<TriggerEventCodingKeys>(i);
  }
  return std::nullopt;
}

}  // namespace zanthe
