// Fence: the geographic kind of zone geofeature, a named area of any geometry with an accuracy
// class telling the fence tracker how good a fix must be before the device counts as inside.
// Fences are only made by decoding a zone page's geofeature element.
//
//   Fence fence = Fence::decode(element);        // {"geoFeatureId": ..., "fence": {...}}
//   fence.accuracy() == Fence::FenceAccuracy::high;
//
// Identity is the identifier alone: two fences with the same geoFeatureId are equal and hash
// alike, whatever their shapes. An immutable value whose copies share one set of fields, so the
// collections that hold a fence each keep a pointer's worth rather than its fields and shape.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "geometry/Geometry.hpp"
#include "platform/Json.hpp"
#include "zones/GeoFeatureType.hpp"

namespace zanthe {

class Fence {
 public:
  enum class FenceAccuracy { low, high };

  static constexpr std::string_view kGeoFeatureIdKey = "geoFeatureId";
  static constexpr std::string_view kNameKey = "name";
  static constexpr std::string_view kGeometryKey = "geometry";
  static constexpr std::string_view kFenceKey = "fence";
  static constexpr std::string_view kAccuracyKey = "accuracy";
  static constexpr std::string_view kNativeApproximationKey = "nativeApproximation";

  // Reads one geofeature element (its "type" is the caller's matter). A faulty
  // "nativeApproximation" is dropped, never an error.
  static Fence decode(const json::Decoder& decoder);
  // Writes every key except "type"; "nativeApproximation" only when present.
  json::Value encode() const;

  static constexpr GeoFeatureType type() { return GeoFeatureType::fence; }
  // Copies share the fields; there is no move, so a moved-from fence stays whole.
  Fence(const Fence&) = default;
  Fence& operator=(const Fence&) = default;

  const std::string& geoFeatureId() const { return data_->geoFeatureId; }
  const std::string& name() const { return data_->name; }
  const Geometry& geometry() const { return data_->geometry; }
  FenceAccuracy accuracy() const { return data_->accuracy; }
  // Carried and written back; nothing here reads it.
  const std::optional<Geometry>& nativeApproximation() const { return data_->nativeApproximation; }

  bool operator==(const Fence& other) const { return geoFeatureId() == other.geoFeatureId(); }
  // Every field the same, not only the identifier: a fence that kept its identifier but moved,
  // was renamed or changed accuracy is not identical to what it was.
  bool isIdenticalTo(const Fence& other) const;

 private:
  Fence(std::string geoFeatureId, std::string name, Geometry geometry, FenceAccuracy accuracy,
        std::optional<Geometry> nativeApproximation);

  struct Data {
    std::string geoFeatureId;
    std::string name;
    Geometry geometry;
    FenceAccuracy accuracy;
    std::optional<Geometry> nativeApproximation;
  };
  std::shared_ptr<const Data> data_;  // never null
};

std::string_view toString(Fence::FenceAccuracy accuracy);
// Exact and case-sensitive: "High" is not an accuracy.
std::optional<Fence::FenceAccuracy> fenceAccuracyFromString(std::string_view text);

}  // namespace zanthe

template <>
struct std::hash<zanthe::Fence> {
  std::size_t operator()(const zanthe::Fence& fence) const noexcept {
    return std::hash<std::string>{}(fence.geoFeatureId());
  }
};
