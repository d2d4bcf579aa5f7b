#include "zones/beacons/Beacon.hpp"

#include "geometry/GeometryCoding.hpp"
#include "zones/internal/RawValueCoding.hpp"

namespace zanthe {

std::string_view toString(Beacon::Proximity proximity) {
  switch (proximity) {
    case Beacon::Proximity::immediate:
      return "immediate";
    case Beacon::Proximity::near:
      return "near";
    case Beacon::Proximity::far:
      return "far";
  }
  return "near";
}

std::optional<Beacon::Proximity> beaconProximityFromString(std::string_view text) {
  if (text == "immediate") return Beacon::Proximity::immediate;
  if (text == "near") return Beacon::Proximity::near;
  if (text == "far") return Beacon::Proximity::far;
  return std::nullopt;
}

Beacon::Beacon(std::string geoFeatureId, std::string name, Geometry geometry, Uuid proximityUuid,
               std::uint16_t major, std::uint16_t minor, double range, Proximity proximity)
    : geoFeatureId_(std::move(geoFeatureId)),
      name_(std::move(name)),
      geometry_(std::move(geometry)),
      proximityUuid_(proximityUuid),
      major_(major),
      minor_(minor),
      range_(range),
      proximity_(proximity) {}

Beacon Beacon::decode(const json::Decoder& decoder) {
  const auto container = decoder.keyed();
  auto geoFeatureId = container.decode<std::string>(kGeoFeatureIdKey);
  auto name = container.decode<std::string>(kNameKey);
  auto geometry = GeometryCoding::decodeFromContainer(container, kGeometryKey);
  const auto info = container.nestedKeyed(kBeaconKey);
  const auto proximityUuid = info.decode<Uuid>(kProximityUuidKey);
  const auto major = info.decode<std::uint16_t>(kMajorKey);
  const auto minor = info.decode<std::uint16_t>(kMinorKey);
  const auto range = info.decode<double>(kRangeKey);
  const auto proximity = decodeRawValue(info, kProximityKey, beaconProximityFromString);
  return Beacon(std::move(geoFeatureId), std::move(name), std::move(geometry), proximityUuid, major,
                minor, range, proximity);
}

json::Value Beacon::encode() const {
  json::KeyedEncoder out;
  out.encode(kGeoFeatureIdKey, geoFeatureId_).encode(kNameKey, name_);
  GeometryCoding::encodeToContainer(geometry_, out, kGeometryKey);
  json::KeyedEncoder info;
  info.encode(kProximityUuidKey, proximityUuid_.toString())
      .encode(kMajorKey, major_)
      .encode(kMinorKey, minor_)
      .encode(kRangeKey, range_)
      .encode(kProximityKey, toString(proximity_));
  out.encode(kBeaconKey, std::move(info).value());
  return std::move(out).value();
}

}  // namespace zanthe
