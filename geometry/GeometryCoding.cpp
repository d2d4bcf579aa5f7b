/*
 * Holds the shapes' JSON decode and encode members together with the entry points that choose a
 * shape by its type text. Reading goes from a keyed decoder through nested number lists to points;
 * writing builds the same nesting back up. GeometryCoding reads the type first and then hands the
 * same decoder to the chosen shape, which opens its own keys. A box has a separate form, two
 * corner points under their own keys, and GeometryCoding refuses to write it.
 */
#include "geometry/GeometryCoding.hpp"

#include <string>
#include <vector>

#include "geometry/internal/ProgrammingError.hpp"

namespace zanthe {

using Keys = GeoJsonGeometryCodingKeys;
using Types = GeoJsonGeometryTypes;

namespace {

using Position = std::vector<double>;
using Rings = std::vector<std::vector<Position>>;

// Numbers after the second are ignored: [10, 50, 120] becomes longitude 10, latitude 50. `object`
// is needed only to report the error against its coordinates key.
GeoPoint pointFrom(const Position& position, const json::KeyedDecoder& object) {
  if (position.size() < 2) {
    throw object.dataCorrupted(Keys::coordinates,
                               "A position needs a longitude and a latitude, found " +
                                   std::to_string(position.size()) + " number(s).");
  }
  return GeoPoint(position[0], position[1]);
}

json::Value positionOf(const GeoPoint& point) {
  return json::Value::array({point.longitude(), point.latitude()});
}

// Returns a reference into `rings`, so the caller must keep that list alive while using the
// result; both callers hold it in a named local. Only the outer list is checked, so the list
// returned may itself be empty.
const std::vector<Position>& firstList(const Rings& rings, const json::KeyedDecoder& object) {
  if (rings.empty()) {
    throw object.dataCorrupted(Keys::coordinates, "Expected a list of positions, found none.");
  }
  return rings.front();
}

// Builder for the encoders. Inside the decode members a local keyed decoder of the same name hides
// it.
json::Value object(std::string_view type, json::Value coordinates) {
  json::Value out = json::Value::object();
  out[std::string(Keys::type)] = std::string(type);
  out[std::string(Keys::coordinates)] = std::move(coordinates);
  return out;
}

}  // namespace

GeoPoint GeoPoint::decode(const json::Decoder& decoder) {
  const auto object = decoder.keyed();
  return pointFrom(object.decode<Position>(Keys::coordinates), object);
}

json::Value GeoPoint::encode() const {
  return object(Types::point, positionOf(*this));
}

GeoCircle GeoCircle::decode(const json::Decoder& decoder) {
  const auto object = decoder.keyed();
  const GeoPoint centre = pointFrom(object.decode<Position>(Keys::coordinates), object);
  return GeoCircle(centre, object.decode<double>(Keys::radius));
}

json::Value GeoCircle::encode() const {
  json::Value out = object(Types::circle, positionOf(centre_));
  out[std::string(Keys::radius)] = radius_;
  return out;
}

GeoLine GeoLine::decode(const json::Decoder& decoder) {
  const auto object = decoder.keyed();
  const auto lists = object.decode<Rings>(Keys::coordinates);
  const auto& positions = firstList(lists, object);
  // Guards the two index accesses below; coordinates of [[]] pass firstList and are caught here
  // with a count of 0.
  if (positions.size() < 2) {
    throw object.dataCorrupted(Keys::coordinates, "A line needs two positions, found " +
                                                      std::to_string(positions.size()) + ".");
  }
  return GeoLine(pointFrom(positions[0], object), pointFrom(positions[1], object));
}

json::Value GeoLine::encode() const {
  // The extra array level makes the two positions the first list, which is where decode looks:
  // [[[0, 0], [1, 0]]].
  return object(Types::lineString,
                json::Value::array({json::Value::array({positionOf(start()), positionOf(end())})}));
}

Polygon Polygon::decode(const json::Decoder& decoder) {
  const auto object = decoder.keyed();
  const auto rings = object.decode<Rings>(Keys::coordinates);
  const auto& ring = firstList(rings, object);
  // A ring A, B, C, A is read as the three vertices A, B, C. A lone position stays: it equals
  // itself, and without the size test below it would be dropped as its own closing point.
  std::vector<GeoPoint> vertices;
  vertices.reserve(ring.size());
  for (const auto& position : ring) vertices.push_back(pointFrom(position, object));
  // The written form repeats the first vertex to close the ring; keeping it would add a vertex
  // (and shift the centre) at every round trip.
  if (vertices.size() >= 2 && vertices.back() == vertices.front()) vertices.pop_back();
  return Polygon(std::move(vertices));
}

json::Value Polygon::encode() const {
  json::Value ring = json::Value::array();
  for (const auto& vertex : points()) ring.push_back(positionOf(vertex));
  // The test keeps front() away from an empty list; a polygon without vertices is written as one
  // empty ring.
  if (!points().empty()) ring.push_back(positionOf(points().front()));
  return object(Types::polygon, json::Value::array({std::move(ring)}));
}

BoundingBox BoundingBox::decode(const json::Decoder& decoder) {
  const auto object = decoder.keyed();
  const GeoPoint northEast = object.decode<GeoPoint>(kNorthEastKey);
  const GeoPoint southWest = object.decode<GeoPoint>(kSouthWestKey);
  // The corners are taken as read; nothing here compares which one lies further north or east.
  return unchecked(northEast, southWest);
}

json::Value BoundingBox::encode() const {
  json::Value out = json::Value::object();
  out[std::string(kNorthEastKey)] = northEast().encode();
  out[std::string(kSouthWestKey)] = southWest().encode();
  return out;
}

std::string Polygonal::toGeoJson() const {
  // encode() is virtual, so the text follows the concrete shape; for a box it is the object with
  // the two corner keys.
  return json::encodeText(encode());
}

Geometry GeometryCoding::decode(const json::Decoder& decoder) {
  const auto object = decoder.keyed();
  const auto type = object.decode<std::string>(Keys::type);
  // The shape gets the decoder, not `object`, as its decode opens a keyed view itself. The
  // comparison is exact, so "point" in lower case ends in the error below.
  if (type == Types::point) return GeoPoint::decode(decoder);
  if (type == Types::circle) return GeoCircle::decode(decoder);
  if (type == Types::polygon) return Polygon::decode(decoder);
  if (type == Types::lineString) return GeoLine::decode(decoder);
  throw decoder.dataCorrupted(std::string(kUnsupportedTypeMessage) + type);
}

Geometry GeometryCoding::decodeFromContainer(const json::KeyedDecoder& container,
                                             std::string_view key) {
  return decode(container.decoder(key));
}

json::Value GeometryCoding::encode(const Geometry& geometry) {
  // The corner form of a box has no type key, so a record written with it could not be read back
  // through decode.
  if (geometry.is<BoundingBox>()) {
    internal::stopOnProgrammingError(std::string(kUnsupportedTypeMessage) + geometry.description());
  }
  return std::visit(
      [](const auto& shape) -> json::Value {
        if constexpr (std::is_same_v<std::decay_t<decltype(shape)>, BoundingBox>) {
          return nullptr;  // refused above
        } else {
          return shape.encode();
        }
      },
      geometry.shape());
}

void GeometryCoding::encodeToContainer(const Geometry& geometry, json::KeyedEncoder& container,
                                       std::string_view key) {
  // The value is complete before the container is touched, so a refused box stops the process with
  // nothing written under the key.
  container.encode(key, encode(geometry));
}

}  // namespace zanthe
