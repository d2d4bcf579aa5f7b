// Region: an area the location manager watches for the device entering and leaving it, either a
// circle on the ground or the reach of a group of beacons.
//
//   Region fence = CircularRegion{.identifier = "shop", .center = {50.0, 10.0}, .radius = 150};
//   Region door = BeaconRegion{.identifier = "door", .proximityUuid = uuid, .major = 7};
//
// A closed set, a std::variant; `identifier` names a region uniquely within one location manager
// (starting a region whose identifier is already monitored replaces the old one).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/Location.hpp"
#include "platform/Uuid.hpp"

namespace zanthe {

struct CircularRegion {
  std::string identifier;
  LocationCoordinate2D center;
  double radius = 0;  // metres
  bool notifyOnEntry = true;
  bool notifyOnExit = true;

  // The boundary holds: a fix exactly `radius` from the centre is inside.
  bool contains(const LocationCoordinate2D& point) const;

  bool operator==(const CircularRegion&) const = default;
};

// Matches the beacons of one proximity UUID, narrowed to a major and then a minor value when
// given. A minor without a major matches no beacon.
struct BeaconRegion {
  std::string identifier;
  Uuid proximityUuid;
  std::optional<int> major;
  std::optional<int> minor;
  bool notifyOnEntry = true;
  bool notifyOnExit = true;

  bool operator==(const BeaconRegion&) const = default;
};

using Region = std::variant<CircularRegion, BeaconRegion>;

const std::string& identifierOf(const Region& region);

// Raw values are the platform's.
enum class RegionState { unknown = 0, inside = 1, outside = 2 };

// "unknown", "inside" or "outside".
std::string_view toString(RegionState state);
std::optional<RegionState> regionStateFromString(std::string_view text);

}  // namespace zanthe
