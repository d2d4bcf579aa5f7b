#include "zones/fences/Fence.hpp"

#include "geometry/GeometryCoding.hpp"
#include "zones/internal/RawValueCoding.hpp"

namespace zanthe {

std::string_view toString(Fence::FenceAccuracy accuracy) {
  return accuracy == Fence::FenceAccuracy::high ? "high" : "low";
}

std::optional<Fence::FenceAccuracy> fenceAccuracyFromString(std::string_view text) {
  if (text == "low") return Fence::FenceAccuracy::low;
  if (text == "high") return Fence::FenceAccuracy::high;
  return std::nullopt;
}

Fence::Fence(std::string geoFeatureId, std::string name, Geometry geometry, FenceAccuracy accuracy,
             std::optional<Geometry> nativeApproximation)
    : geoFeatureId_(std::move(geoFeatureId)),
      name_(std::move(name)),
      geometry_(std::move(geometry)),
      accuracy_(accuracy),
      nativeApproximation_(std::move(nativeApproximation)) {}

bool Fence::isIdenticalTo(const Fence& other) const {
  const auto sameApproximation =
      nativeApproximation_.has_value() == other.nativeApproximation_.has_value() &&
      (!nativeApproximation_ || nativeApproximation_->isIdenticalTo(*other.nativeApproximation_));
  return geoFeatureId_ == other.geoFeatureId_ && name_ == other.name_ &&
         accuracy_ == other.accuracy_ && geometry_.isIdenticalTo(other.geometry_) &&
         sameApproximation;
}

Fence Fence::decode(const json::Decoder& decoder) {
  const auto container = decoder.keyed();
  auto name = container.decode<std::string>(kNameKey);
  auto geoFeatureId = container.decode<std::string>(kGeoFeatureIdKey);
  auto geometry = GeometryCoding::decodeFromContainer(container, kGeometryKey);
  const auto info = container.nestedKeyed(kFenceKey);
  const auto accuracy = decodeRawValue(info, kAccuracyKey, fenceAccuracyFromString);
  std::optional<Geometry> approximation;
  try {
    approximation = GeometryCoding::decodeFromContainer(info, kNativeApproximationKey);
  } catch (const json::DecodingException&) {
    // The approximation is advisory: a faulty one leaves the fence without it.
  }
  return Fence(std::move(geoFeatureId), std::move(name), std::move(geometry), accuracy,
               std::move(approximation));
}

json::Value Fence::encode() const {
  json::KeyedEncoder info;
  info.encode(kAccuracyKey, toString(accuracy_));
  if (nativeApproximation_) {
    GeometryCoding::encodeToContainer(*nativeApproximation_, info, kNativeApproximationKey);
  }
  json::KeyedEncoder out;
  GeometryCoding::encodeToContainer(geometry_, out, kGeometryKey);
  out.encode(kGeoFeatureIdKey, geoFeatureId_)
      .encode(kNameKey, name_)
      .encode(kFenceKey, std::move(info).value());
  return std::move(out).value();
}

}  // namespace zanthe
