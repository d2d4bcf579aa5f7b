// QLPendingBeaconCheckIn: a beacon check-in that awaits its check-out, as the beacon check-out
// manager holds it and the beacon check-in recorder stores it; QLBeaconLost: the exit that
// completes it. Kept apart from the fence records, so neither manager ever takes the other's.
//
//   QLPendingBeaconCheckIn pending{.checkInId = id, .beacon = beacon, .zoneId = "z-1",
//                                  .zoneName = "Lobby", .entryTimestamp = now, .proximity = 2};
//
// Plain values; copy them across threads freely (the beacon they share is immutable).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "legacy/rules/QLBeacon.hpp"
#include "legacy/rules/checkout/QLProximity.hpp"
#include "platform/Date.hpp"
#include "platform/Location.hpp"

namespace zanthe {

struct QLPendingBeaconCheckIn {
  // The trigger chain identifier shared by the check-in and its check-out.
  std::string checkInId;
  std::shared_ptr<const QLBeacon> beacon;
  std::string zoneId;
  std::string zoneName;
  Date entryTimestamp;
  // The proximity of the newest detection of the check-in.
  QLProximity proximity = 0;
  // The fix of the check-in; the stand-in position of a check-out that has no fix of its own.
  std::optional<Location> lastLocation;

  std::string beaconId() const { return beacon ? beacon->ID().value_or("") : std::string(); }
  std::string beaconName() const { return beacon ? beacon->name() : std::string(); }
};

struct QLBeaconLost {
  std::string spatialObjectId;
  std::string name;
  std::vector<Location> locations;  // the last is the latest
  double dwellTime = 0;             // seconds, never negative
  std::optional<Heading> heading;
};

}  // namespace zanthe
