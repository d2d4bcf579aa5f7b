// QLPendingCheckIn: a fence check-in that awaits its check-out, as the check-out manager holds it
// and as the check-in recorder stores it; QLFenceExit: the exit that completes it.
//
//   QLPendingCheckIn pending{.checkInId = id, .fence = fence, .zoneId = "z-1", .zoneName = "Depot",
//                            .entryTimestamp = fix.timestamp, .lastLocation = fix};
//
// Plain values; copy them across threads freely (the fence they share is immutable).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "legacy/rules/QLRuleFence.hpp"
#include "platform/Date.hpp"
#include "platform/Location.hpp"

namespace zanthe {

struct QLPendingCheckIn {
  // The trigger chain identifier shared by the check-in and its check-out.
  std::string checkInId;
  std::shared_ptr<const QLRuleFence> fence;
  std::string zoneId;
  std::string zoneName;
  Date entryTimestamp;
  // The fix of the check-in; the stand-in position of a check-out that has no fix of its own.
  std::optional<Location> lastLocation;

  std::string fenceId() const { return fence ? fence->ID().value_or("") : std::string(); }
  std::string fenceName() const { return fence ? fence->name() : std::string(); }
};

struct QLFenceExit {
  std::string spatialObjectId;
  std::string name;
  std::vector<Location> locations;  // the last is the latest
  double dwellTime = 0;             // seconds, never negative
  float distanceAtExit = 0;         // metres
  float distanceRequired = 0;       // metres
};

}  // namespace zanthe
