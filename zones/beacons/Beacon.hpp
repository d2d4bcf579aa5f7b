// Beacon: the radio-beacon kind of zone geofeature, one beacon named by its proximity UUID, major
// and minor numbers, with a place, a range and a proximity class. Beacons are only made by
// decoding a zone page's geofeature element; they have no equality.
//
//   Beacon beacon = Beacon::decode(element);     // {"geoFeatureId": ..., "beacon": {...}}
//   beacon.major();                              // 0...65535
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "geometry/Geometry.hpp"
#include "platform/Json.hpp"
#include "platform/Uuid.hpp"
#include "zones/GeoFeatureType.hpp"

namespace zanthe {

class Beacon {
 public:
  // The proximity class the backend sends; decoded and written back, read by nothing here.
  enum class Proximity { immediate, near, far };

  static constexpr std::string_view kGeoFeatureIdKey = "geoFeatureId";
  static constexpr std::string_view kNameKey = "name";
  static constexpr std::string_view kGeometryKey = "geometry";
  static constexpr std::string_view kBeaconKey = "beacon";
  static constexpr std::string_view kProximityUuidKey = "proximityUuid";
  static constexpr std::string_view kMajorKey = "major";
  static constexpr std::string_view kMinorKey = "minor";
  static constexpr std::string_view kRangeKey = "range";
  static constexpr std::string_view kProximityKey = "proximity";

  // Reads one geofeature element (its "type" is the caller's matter). "major" and "minor" must be
  // whole numbers from 0 to 65535.
  static Beacon decode(const json::Decoder& decoder);
  // Writes every key except "type"; the UUID in upper case.
  json::Value encode() const;

  static constexpr GeoFeatureType type() { return GeoFeatureType::beacon; }
  const std::string& geoFeatureId() const { return geoFeatureId_; }
  const std::string& name() const { return name_; }
  const Geometry& geometry() const { return geometry_; }
  const Uuid& proximityUuid() const { return proximityUuid_; }
  std::uint16_t major() const { return major_; }
  std::uint16_t minor() const { return minor_; }
  double range() const { return range_; }
  Proximity proximity() const { return proximity_; }

 private:
  Beacon(std::string geoFeatureId, std::string name, Geometry geometry, Uuid proximityUuid,
         std::uint16_t major, std::uint16_t minor, double range, Proximity proximity);

  std::string geoFeatureId_;
  std::string name_;
  Geometry geometry_;
  Uuid proximityUuid_;
  std::uint16_t major_;
  std::uint16_t minor_;
  double range_;
  Proximity proximity_;
};

// The raw value, which is also the description: "immediate", "near" or "far".
std::string_view toString(Beacon::Proximity proximity);
// Exact and case-sensitive.
std::optional<Beacon::Proximity> beaconProximityFromString(std::string_view text);

}  // namespace zanthe
