#include "zones/GeoFeatureType.hpp"

namespace zanthe {

std::string_view toString(GeoFeatureType type) {
  return type == GeoFeatureType::fence ? "fence" : "beacon";
}

std::optional<GeoFeatureType> geoFeatureTypeFromString(std::string_view text) {
  if (text == "fence") return GeoFeatureType::fence;
  if (text == "beacon") return GeoFeatureType::beacon;
  return std::nullopt;
}

}  // namespace zanthe
