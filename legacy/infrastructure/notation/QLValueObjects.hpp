// The value classes of an object graph beside those of QLValues.hpp: an index path, an image and
// the two structs a model may hold (a range and a coordinate). Each is written as one small map of
// its own, never shared by reference: two equal values are two values.
//
//   struct QLSchedule : QLObject { std::shared_ptr<QLImage> icon; QLIndexRange window; };
//
// The structs (QLIndexRange, QLCoordinate2D) may be held by value in a model class: such a property
// has a struct type descriptor named after `kStructName`; in an untyped place (a list, a QLAny)
// the value is boxed as an object of that struct's class.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "legacy/infrastructure/notation/QLIndexPathCollection.hpp"
#include "legacy/infrastructure/notation/QLObject.hpp"
#include "legacy/infrastructure/notation/QLValues.hpp"

namespace zanthe {

class QLIndexPathValue : public QLObject {
 public:
  QLIndexPathValue() = default;
  explicit QLIndexPathValue(QLIndexPath path) : indexes(std::move(path)) {}
  QLIndexPath indexes;
};

// An image as its encoded bytes (PNG, JPEG, ...), which the notation carries unchanged.
class QLImage : public QLObject {
 public:
  QLImage() = default;
  explicit QLImage(std::vector<std::uint8_t> bytes) : data(std::move(bytes)) {}
  std::vector<std::uint8_t> data;
};

class QLIndexRange : public QLObject {
 public:
  static constexpr std::string_view kStructName = "_NSRange";
  QLIndexRange() = default;
  QLIndexRange(std::uint64_t start, std::uint64_t count) : location(start), length(count) {}
  QLIndexRange(const QLIndexRange&) = default;
  QLIndexRange& operator=(const QLIndexRange&) = default;
  bool operator==(const QLIndexRange& other) const {
    return location == other.location && length == other.length;
  }
  std::uint64_t location = 0;
  std::uint64_t length = 0;
};

// Degrees of latitude and longitude (WGS 84).
class QLCoordinate2D : public QLObject {
 public:
  static constexpr std::string_view kStructName = "QLCoordinate2D";
  QLCoordinate2D() = default;
  QLCoordinate2D(double lat, double lon) : latitude(lat), longitude(lon) {}
  QLCoordinate2D(const QLCoordinate2D&) = default;
  QLCoordinate2D& operator=(const QLCoordinate2D&) = default;
  bool operator==(const QLCoordinate2D& other) const {
    return latitude == other.latitude && longitude == other.longitude;
  }
  double latitude = 0;
  double longitude = 0;
};

}  // namespace zanthe
