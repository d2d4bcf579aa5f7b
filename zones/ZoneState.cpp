#include "zones/ZoneState.hpp"

#include <string>

#include "zones/internal/RawValueCoding.hpp"

namespace zanthe {
json::Value ZoneState::encode() const {
  std::optional<std::string> type;
  if (hitGeofeatureType) type = std::string(toString(*hitGeofeatureType));
  json::KeyedEncoder out;
  out.encodeIfPresent(kLastHitTimeKey, lastHitTime)
      .encodeIfPresent(kDateEnteredZoneKey, dateEnteredZone)
      .encode(kHitAbsenceCountKey, hitAbsenceCount)
      .encodeIfPresent(kHitGeofeatureTypeKey, type)
      .encodeIfPresent(kDateLeftZoneKey, dateLeftZone);
  return std::move(out).value();
}

ZoneState ZoneState::decode(const json::Decoder& decoder) {
  const auto container = decoder.keyed();
  ZoneState state;
  state.lastHitTime = container.decodeIfPresent<Date>(kLastHitTimeKey);
  state.dateEnteredZone = container.decodeIfPresent<Date>(kDateEnteredZoneKey);
  state.hitAbsenceCount = container.decode<std::int64_t>(kHitAbsenceCountKey);
  if (container.contains(kHitGeofeatureTypeKey)) {
    state.hitGeofeatureType =
        decodeRawValue<GeoFeatureType>(container, kHitGeofeatureTypeKey, geoFeatureTypeFromString);
  }
  state.dateLeftZone = container.decodeIfPresent<Date>(kDateLeftZoneKey);
  return state;
}

}  // namespace zanthe
