#include "zones/GeoFeature.hpp"

#include "zones/internal/RawValueCoding.hpp"

namespace zanthe {

const std::string& GeoFeature::geoFeatureId() const {
  return std::visit([](const auto& f) -> const std::string& { return f.geoFeatureId(); }, kind_);
}

GeoFeatureType GeoFeature::type() const {
  return std::visit([](const auto& f) { return f.type(); }, kind_);
}

const std::string& GeoFeature::name() const {
  return std::visit([](const auto& f) -> const std::string& { return f.name(); }, kind_);
}

const Geometry& GeoFeature::geometry() const {
  return std::visit([](const auto& f) -> const Geometry& { return f.geometry(); }, kind_);
}

json::Value GeoFeature::encode() const {
  return std::visit([](const auto& f) { return f.encode(); }, kind_);
}

std::vector<GeoFeature> GeoFeatureCoding::decodeFromContainer(const json::KeyedDecoder& container,
                                                              std::string_view key) {
  auto elements = container.nestedUnkeyed(std::string(key));
  std::vector<GeoFeature> features;
  while (!elements.isAtEnd()) {
    const json::Decoder element = elements.decoder();
    switch (decodeRawValue(element.keyed(), kTypeKey, geoFeatureTypeFromString)) {
      case GeoFeatureType::fence:
        features.emplace_back(Fence::decode(element));
        break;
      case GeoFeatureType::beacon:
        features.emplace_back(Beacon::decode(element));
        break;
    }
  }
  return features;
}

}  // namespace zanthe
