// GeoFeatureType: the kind of a zone's geofeature, coded on the wire as "fence" or "beacon".
//
//   auto type = geoFeatureTypeFromString("beacon");  // GeoFeatureType::beacon
//   toString(GeoFeatureType::fence);                  // "fence"
//
// Matching is exact and case-sensitive: "Fence" names no kind.
#pragma once

#include <optional>
#include <string_view>

namespace zanthe {

enum class GeoFeatureType { fence, beacon };

std::string_view toString(GeoFeatureType type);
std::optional<GeoFeatureType> geoFeatureTypeFromString(std::string_view text);

}  // namespace zanthe
