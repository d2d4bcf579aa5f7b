#include "zones/Zone.hpp"

#include <memory>
#include <unordered_set>

#include "core/logging/LogFactory.hpp"
#include "geometry/GeometryValidity.hpp"
#include "zones/conditions/ZoneConditionCoding.hpp"

namespace zanthe {
namespace {

Logger& zoneLogger() {
  static const std::shared_ptr<Logger> logger = LogFactory::create(std::string(Zone::kLogScope));
  return *logger;
}

std::string zoneLabel(const Zone& zone) {
  return "Zone \"" + zone.name + "\" (" + zone.zoneId.toString() + ")";
}

void warnOfUnreadableTexts(const Zone& zone) {
  for (const ZoneConditionPtr* condition :
       {&zone.zoneEnablement, &zone.triggerOnEntryConditions, &zone.triggerOnDwellConditions}) {
    for (const auto& [kind, text] : ZoneConditionCoding::unreadableTexts(**condition)) {
      zoneLogger().warn(zoneLabel(zone) + ": " + std::string(toString(kind)) + " text \"" + text +
                        "\" does not read; its condition is never met");
    }
  }
}

// A geofeature whose shape cannot be on the earth, or whose id an earlier one of the zone has,
// would be hit, enclose or be closest by accident; it is left out with a warning.
std::vector<GeoFeature> soundGeofeatures(const Zone& zone, std::vector<GeoFeature> features) {
  std::vector<GeoFeature> kept;
  kept.reserve(features.size());
  std::unordered_set<std::string> ids;
  for (auto& feature : features) {
    std::optional<std::string> fault = geometryFault(feature.geometry());
    if (!fault && ids.contains(feature.geoFeatureId()))
      fault = "its id is already used in the zone";
    if (fault) {
      zoneLogger().warn(zoneLabel(zone) + ": geofeature \"" + feature.geoFeatureId() +
                        "\" left out: " + *fault);
      continue;
    }
    ids.insert(feature.geoFeatureId());
    kept.push_back(std::move(feature));
  }
  return kept;
}

}  // namespace

Zone Zone::decode(const json::Decoder& decoder) {
  const auto container = decoder.keyed();
  Zone zone;
  zone.zoneId = container.decode<Uuid>(kZoneIdKey);
  zone.name = container.decode<std::string>(kNameKey);
  zone.tags = container.decode<std::vector<std::string>>(kTagsKey);
  zone.zoneEnablement = ZoneConditionCoding::decodeFromContainer(container, kZoneEnablementKey);
  zone.triggerOnEntryConditions =
      ZoneConditionCoding::decodeFromContainer(container, kTriggerOnEntryConditionsKey);
  zone.triggerOnDwellConditions =
      ZoneConditionCoding::decodeFromContainer(container, kTriggerOnDwellConditionsKey);
  zone.triggerOnExit = container.decode<bool>(kTriggerOnExitKey);
  auto geofeatures = GeoFeatureCoding::decodeFromContainer(container, kGeofeaturesKey);
  zone.actions = ZoneActionCoding::decodeFromContainer(container, kActionsKey);
  zone.customData = container.decode<std::map<std::string, std::string>>(kCustomDataKey);
  // Warned of only once the zone as a whole has decoded.
  zone.geofeatures = soundGeofeatures(zone, std::move(geofeatures));
  warnOfUnreadableTexts(zone);
  return zone;
}

}  // namespace zanthe
