// The value classes of an object graph: a date, an index path, an image and the two structs a
// model may hold (a range and a coordinate). Each is written as one small map of its own, never
// shared by reference: two equal values are two values.
//
//   auto when = std::make_shared<QLDate>(QLDate{1'700'000'000.5});
//   struct QLFilter : QLObject { std::shared_ptr<QLDate> start; QLRange window; };
//
// The structs (QLRange, QLCoordinate2D) may be held by value in a model class: such a property
// has a struct type descriptor named after `kStructName`; in an untyped place (a list, a QLAny)
// the value is boxed as an object of that struct's class.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "legacy/infrastructure/notation/QLIndexPathCollection.hpp"
#include "legacy/infrastructure/notation/QLObject.hpp"

namespace zanthe {

// A point in time as seconds since 1970-01-01 00:00 UTC.
class QLDate : public QLObject {
 public:
  QLDate() = default;
  explicit QLDate(double seconds) : secondsSince1970(seconds) {}
  double secondsSince1970 = 0;
};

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

class QLRange : public QLObject {
 public:
  static constexpr std::string_view kStructName = "_NSRange";
  QLRange() = default;
  QLRange(std::uint64_t start, std::uint64_t count) : location(start), length(count) {}
  QLRange(const QLRange&) = default;
  QLRange& operator=(const QLRange&) = default;
  bool operator==(const QLRange& other) const {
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
