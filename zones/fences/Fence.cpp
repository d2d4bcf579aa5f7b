/*
 * Converts a geofeature element to a fence and back, and compares fences field by field. Decoding
 * goes through the private constructor, which puts the fields in one shared constant block that
 * copies point to. The accuracy text passes through the two text functions in both directions, so
 * their spellings must stay in step for an encoded fence to decode again.
 */
#include "zones/fences/Fence.hpp"

#include "geometry/GeometryCoding.hpp"
#include "zones/internal/RawValueCoding.hpp"

namespace zanthe {

std::string_view toString(Fence::FenceAccuracy accuracy) {
  return accuracy == Fence::FenceAccuracy::high ? "high" : "low";
}

// Text that matches neither spelling gives nullopt, which decodeRawValue turns into a
// data-corrupted error at the accuracy key.
std::optional<Fence::FenceAccuracy> fenceAccuracyFromString(std::string_view text) {
  if (text == "low") return Fence::FenceAccuracy::low;
  if (text == "high") return Fence::FenceAccuracy::high;
  return std::nullopt;
}

Fence::Fence(std::string geoFeatureId, std::string name, Geometry geometry, FenceAccuracy accuracy,
             std::optional<Geometry> nativeApproximation)
    : data_(std::make_shared<const Data>(Data{std::move(geoFeatureId), std::move(name),
                                              std::move(geometry), accuracy,
                                              std::move(nativeApproximation)})) {}

bool Fence::isIdenticalTo(const Fence& other) const {
  // Presence is compared first: once both sides agree and this one has an approximation, the other
  // must have one too, so dereferencing it is valid. Two absent approximations count as the same.
  const auto sameApproximation =
      nativeApproximation().has_value() == other.nativeApproximation().has_value() &&
      (!nativeApproximation() ||
       nativeApproximation()->isIdenticalTo(*other.nativeApproximation()));
  return geoFeatureId() == other.geoFeatureId() && name() == other.name() &&
         accuracy() == other.accuracy() && geometry().isIdenticalTo(other.geometry()) &&
         sameApproximation;
}

Fence Fence::decode(const json::Decoder& decoder) {
  const auto container = decoder.keyed();
  auto name = container.decode<std::string>(kNameKey);
  auto geoFeatureId = container.decode<std::string>(kGeoFeatureIdKey);
  auto geometry = GeometryCoding::decodeFromContainer(container, kGeometryKey);
  const auto info = container.nestedKeyed(kFenceKey);
  // Read outside the try block below, so an unknown accuracy fails the whole fence, unlike a
  // faulty approximation.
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
  // Filled before the outer object because it is moved in under the fence key as a finished value.
  json::KeyedEncoder info;
  info.encode(kAccuracyKey, toString(accuracy()));
  if (nativeApproximation()) {
    GeometryCoding::encodeToContainer(*nativeApproximation(), info, kNativeApproximationKey);
  }
  json::KeyedEncoder out;
  GeometryCoding::encodeToContainer(geometry(), out, kGeometryKey);
  out.encode(kGeoFeatureIdKey, geoFeatureId())
      .encode(kNameKey, name())
      .encode(kFenceKey, std::move(info).value());
  return std::move(out).value();
}

}  // namespace zanthe
