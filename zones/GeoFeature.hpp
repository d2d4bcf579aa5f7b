// GeoFeature: one geofeature of a zone, a Fence or a Beacon (a closed set, held as a
// std::variant), with the four properties both kinds share.
//
//   for (const GeoFeature& feature : zone.geofeatures)
//     if (const Fence* fence = feature.fence()) use(*fence);
//
// GeoFeatureCoding reads a zone's "geofeatures" array: every element names its kind under "type".
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "geometry/Geometry.hpp"
#include "platform/Json.hpp"
#include "zones/GeoFeatureType.hpp"
#include "zones/beacons/Beacon.hpp"
#include "zones/fences/Fence.hpp"

namespace zanthe {

class GeoFeature {
 public:
  GeoFeature(Fence fence) : kind_(std::move(fence)) {}     // NOLINT: a fence is a geofeature
  GeoFeature(Beacon beacon) : kind_(std::move(beacon)) {}  // NOLINT: so is a beacon

  const std::string& geoFeatureId() const;
  GeoFeatureType type() const;
  const std::string& name() const;
  const Geometry& geometry() const;

  // The kind's own value, or nullptr for the other kind.
  const Fence* fence() const { return std::get_if<Fence>(&kind_); }
  const Beacon* beacon() const { return std::get_if<Beacon>(&kind_); }
  const std::variant<Fence, Beacon>& kind() const { return kind_; }

  // The kind's own encoding, without "type".
  json::Value encode() const;

 private:
  std::variant<Fence, Beacon> kind_;
};

struct GeoFeatureCoding {
  static constexpr std::string_view kTypeKey = "type";

  // Decodes the array under `key` whole, in array order; the first faulty element fails it all.
  static std::vector<GeoFeature> decodeFromContainer(const json::KeyedDecoder& container,
                                                     std::string_view key);
};

}  // namespace zanthe
