// ZoneState: the small per-zone memory of entering, leaving and hitting, kept as a JSON record
// so the zone manager can hold one per zone in its disk dictionary "zoneState".
//
//   ZoneState state;                        // nothing entered, left or hit; count 0
//   json::encodeText(state.encode());       // {"hitAbsenceCount":0}
//
// Dates are written as seconds since 2001-01-01T00:00:00Z, the form of every stored date.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/Date.hpp"
#include "platform/Json.hpp"
#include "zones/GeoFeatureType.hpp"

namespace zanthe {

struct ZoneState {
  static constexpr std::string_view kLastHitTimeKey = "lastHitTime";
  static constexpr std::string_view kDateEnteredZoneKey = "dateEnteredZone";
  static constexpr std::string_view kHitAbsenceCountKey = "hitAbsenceCount";
  static constexpr std::string_view kHitGeofeatureTypeKey = "hitGeofeatureType";
  static constexpr std::string_view kDateLeftZoneKey = "dateLeftZone";

  std::optional<Date> lastHitTime;
  std::optional<Date> dateEnteredZone;
  std::int64_t hitAbsenceCount = 0;
  std::optional<GeoFeatureType> hitGeofeatureType;
  std::optional<Date> dateLeftZone;

  // Writes the keys in field order; absent optionals are left out.
  json::Value encode() const;
  // "hitAbsenceCount" is required; the others may be absent or null.
  static ZoneState decode(const json::Decoder& decoder);

  bool operator==(const ZoneState&) const = default;
};

}  // namespace zanthe
