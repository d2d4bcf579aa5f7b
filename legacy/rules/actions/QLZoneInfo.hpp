// QLZoneInfo: the summary of one zone of the current rule set as the host sees it: its identifier,
// name, description and custom data, and the fences and beacons its rules watch.
//
//   for (const auto& zone : manager.zoneInfos()) std::cout << zone.name << '\n';
//
// Plain value; the fences and beacons it points to are immutable and may be shared freely.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "legacy/rules/QLBeacon.hpp"
#include "legacy/rules/QLRuleFence.hpp"

namespace zanthe {

struct QLZoneInfo {
  std::string ID;  // text in UUID form when the zone came from the backend
  std::string name;
  std::string zoneDescription;
  std::map<std::string, std::string> customData;
  std::vector<std::shared_ptr<const QLRuleFence>> fences;
  std::vector<std::shared_ptr<const QLBeacon>> beacons;

  // Zones are told apart by their identifier.
  friend bool operator==(const QLZoneInfo& a, const QLZoneInfo& b) { return a.ID == b.ID; }
  friend bool operator<(const QLZoneInfo& a, const QLZoneInfo& b) { return a.ID < b.ID; }
};

}  // namespace zanthe
