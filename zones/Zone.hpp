// Zone: the unit of configuration, as one zone object of a zone page: its identity and tags, the
// condition that enables its geofeatures, its entry, dwell and exit triggers, its fences and
// beacons, its actions and free-form custom data. Only made by decoding.
//
//   Zone zone = Zone::decode(element);
//   zone.zoneEnablement->evaluate(context);
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Json.hpp"
#include "platform/Uuid.hpp"
#include "zones/GeoFeature.hpp"
#include "zones/actions/ZoneAction.hpp"
#include "zones/conditions/ZoneCondition.hpp"

namespace zanthe {

struct Zone {
  static constexpr std::string_view kZoneIdKey = "zoneId";
  static constexpr std::string_view kNameKey = "name";
  static constexpr std::string_view kTagsKey = "tags";
  static constexpr std::string_view kZoneEnablementKey = "zoneEnablement";
  static constexpr std::string_view kTriggerOnEntryConditionsKey = "triggerOnEntryConditions";
  static constexpr std::string_view kTriggerOnDwellConditionsKey = "triggerOnDwellConditions";
  static constexpr std::string_view kTriggerOnExitKey = "triggerOnExit";
  static constexpr std::string_view kGeofeaturesKey = "geofeatures";
  static constexpr std::string_view kActionsKey = "actions";
  static constexpr std::string_view kCustomDataKey = "customData";
  static constexpr std::string_view kLogScope = "Zone";

  Uuid zoneId;
  std::string name;
  std::vector<std::string> tags;
  ZoneConditionPtr zoneEnablement;
  ZoneConditionPtr triggerOnEntryConditions;
  ZoneConditionPtr triggerOnDwellConditions;
  bool triggerOnExit = false;
  std::vector<GeoFeature> geofeatures;  // fences and beacons mixed, in page order
  std::vector<ZoneAction> actions;
  std::map<std::string, std::string> customData;

  // Every key is required (a null counts as missing); the first fault fails the zone. Two faults
  // only cost a part, with a warning naming the zone: a geofeature whose shape cannot be on the
  // earth (see geometryFault) or whose id an earlier geofeature of the zone has is left out, and
  // a time-of-day or date text that does not read leaves its condition never met.
  static Zone decode(const json::Decoder& decoder);
};

}  // namespace zanthe
