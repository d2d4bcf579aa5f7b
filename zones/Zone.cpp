#include "zones/Zone.hpp"

#include "zones/conditions/ZoneConditionCoding.hpp"

namespace zanthe {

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
  zone.geofeatures = GeoFeatureCoding::decodeFromContainer(container, kGeofeaturesKey);
  zone.actions = ZoneActionCoding::decodeFromContainer(container, kActionsKey);
  zone.customData = container.decode<std::map<std::string, std::string>>(kCustomDataKey);
  return zone;
}

}  // namespace zanthe
