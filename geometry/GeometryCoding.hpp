// GeometryCoding: how records read and write a geometry stored under one of their own keys, in
// the GeoJSON-like form with a "type" discriminator:
//   {"type": "Point", "coordinates": [lon, lat]}
//   {"type": "LineString", "coordinates": [[[lon, lat], [lon, lat]]]}
//   {"type": "Polygon", "coordinates": [[[lon, lat], ..., [lon, lat]]]}   (first ring only)
//   {"type": "Circle", "coordinates": [lon, lat], "radius": metres}
//
//   Geometry shape = GeometryCoding::decodeFromContainer(fence, "geometry");  // in a decode()
//   GeometryCoding::encodeToContainer(shape, out, "geometry");
//
// Decoding failures are thrown as json::DecodingException (the json::decode entry points turn
// them into an error value): any other "type" is data-corrupted "Unsupported geometry type
// <type>"; a position with fewer than two numbers or missing nesting is data-corrupted at the
// "coordinates" key; missing keys and wrong JSON kinds fail as the decoder reports them.
// A polygon ring is written closed (its first vertex repeated at the end) and a closing position
// equal to the first is dropped when read, so a polygon survives any number of round trips.
#pragma once

#include <string_view>

#include "geometry/Geometry.hpp"
#include "platform/json/Decoder.hpp"
#include "platform/json/Encoder.hpp"

namespace zanthe {

// The keys of a geometry object.
struct GeoJsonGeometryCodingKeys {
  static constexpr std::string_view coordinates = "coordinates";
  static constexpr std::string_view type = "type";
  static constexpr std::string_view radius = "radius";
};

// The "type" strings.
struct GeoJsonGeometryTypes {
  static constexpr std::string_view point = "Point";
  static constexpr std::string_view circle = "Circle";
  static constexpr std::string_view polygon = "Polygon";
  static constexpr std::string_view lineString = "LineString";
};

struct GeometryCoding {
  static constexpr std::string_view kUnsupportedTypeMessage = "Unsupported geometry type ";

  // The geometry object under `key` of `container`, by its "type".
  static Geometry decodeFromContainer(const json::KeyedDecoder& container, std::string_view key);
  // Writes the geometry object under `key`.
  // REQUIRES: `geometry` is not a BoundingBox (no record carries one); the process stops with
  // "Unsupported geometry type <description>" otherwise.
  static void encodeToContainer(const Geometry& geometry, json::KeyedEncoder& container,
                                std::string_view key);

  // The same two for a geometry object on its own.
  static Geometry decode(const json::Decoder& decoder);
  // REQUIRES: as encodeToContainer.
  static json::Value encode(const Geometry& geometry);
};

}  // namespace zanthe

// json::decode<Geometry>(text) and json::encode(geometry) go through GeometryCoding.
template <>
struct zanthe::json::Decoding<zanthe::Geometry> {
  static Geometry decode(const Decoder& d) { return GeometryCoding::decode(d); }
};
template <>
struct zanthe::json::Encoding<zanthe::Geometry> {
  static Value encode(const Geometry& g) { return GeometryCoding::encode(g); }
};
