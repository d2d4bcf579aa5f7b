/*
 * Converts dates, images, ranges, coordinates and index paths between objects and small notation
 * maps. The base class drives both directions: objectForNotation checks that the notation is a map
 * and hands it to readValue, while notationForObject checks the object's class, writes the
 * "@class" entry and lets writeValue add the fields. The helpers at the top look up and check
 * single fields, and their failures travel back as typeMismatch errors instead of exceptions. The
 * registry and class pointer set in the constructor are shared by these steps and are not changed
 * here afterwards.
 */
#include "legacy/infrastructure/notation/QLValueClassTypeAdapters.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "legacy/infrastructure/notation/QLGraphAdapter.hpp"

namespace zanthe {

namespace {

// Returning std::unexpected instead of a bare Error lets the same call end functions whose
// expected value types differ.
std::unexpected<Error> mismatch(std::string message) {
  return std::unexpected(makeNotationError(QLNotationErrorCode::typeMismatch, std::move(message)));
}

// For key "time", class NSDate and what "a number", the text reads: "time" of NSDate is missing or
// not a number. One wording covers both cases because readNumber does not tell its caller which
// occurred.
std::unexpected<Error> badField(const QLRuntimeClass& cls, std::string_view key,
                                std::string_view what) {
  std::string message = "\"";
  message += key;
  message += "\" of ";
  message += cls.name();
  message += " is missing or not ";
  message += what;
  return mismatch(std::move(message));
}

// The result points into the map, so it is valid only while the map lives unchanged. Null means
// the key is absent; a key holding JSON null gives a non-null pointer, so callers still check the
// kind.
const json::Value* field(const json::Value& map, std::string_view key) {
  auto it = map.find(key);
  return it != map.end() ? &*it : nullptr;
}

std::optional<double> readNumber(const json::Value& map, std::string_view key) {
  const json::Value* v = field(map, key);
  if (v == nullptr || !v->is_number()) return std::nullopt;
  return v->get<double>();
}

// Gives no value for negative, too large, fractional or non-numeric input, so nothing wraps or is
// rounded: with a 32-bit U, 4294967296 is refused, and so is 2.0.
template <std::unsigned_integral U>
std::optional<U> readUnsigned(const json::Value& value) {
  // Must be tested first, since is_number_integer is also true for unsigned values. Fetched as
  // int64_t, a value of 2^63 or more would turn negative and be refused.
  if (value.is_number_unsigned()) {
    auto v = value.get<std::uint64_t>();
    if (std::in_range<U>(v)) return static_cast<U>(v);
  } else if (value.is_number_integer()) {
    auto v = value.get<std::int64_t>();
    if (std::in_range<U>(v)) return static_cast<U>(v);
  }
  return std::nullopt;
}

// A character's position is its six-bit value, so encoding indexes this text and decoding searches
// it; reordering it would break both.
constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs up to three bytes into 24 bits and emits four characters. The bytes 4D 61 give the chunk
// 4D6100, whose sextets 19, 22 and 4 become "TWE", and the absent third byte becomes "=". Empty
// input gives empty text.
std::string encodeBase64(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t chunk = std::uint32_t{bytes[i]} << 16;
    if (i + 1 < bytes.size()) chunk |= std::uint32_t{bytes[i + 1]} << 8;
    if (i + 2 < bytes.size()) chunk |= bytes[i + 2];
    text += kBase64Alphabet[(chunk >> 18) & 63];
    text += kBase64Alphabet[(chunk >> 12) & 63];
    text += i + 1 < bytes.size() ? kBase64Alphabet[(chunk >> 6) & 63] : '=';
    text += i + 2 < bytes.size() ? kBase64Alphabet[chunk & 63] : '=';
  }
  return text;
}

// Strict: the padded standard alphabet, no white space.
std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    std::uint32_t chunk = 0;
    int padding = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      char c = text[i + j];
      std::uint32_t sextet = 0;
      // Padding leaves sextet at zero but is still shifted in, which keeps the real bits aligned:
      // "TWE=" rebuilds 4D6100, and one padding character means that only 4D and 61 are kept.
      if (c == '=') {
        // Padding only in the last one or two places of the text.
        if (i + 4 != text.size() || j < 2) return std::nullopt;
        ++padding;
      } else {
        // Refuses a character after padding within the group, as in "TW=E".
        if (padding > 0) return std::nullopt;
        auto at = kBase64Alphabet.find(c);
        if (at == std::string_view::npos) return std::nullopt;
        sextet = static_cast<std::uint32_t>(at);
      }
      chunk = (chunk << 6) | sextet;
    }
    bytes.push_back(static_cast<std::uint8_t>(chunk >> 16));
    if (padding < 2) bytes.push_back(static_cast<std::uint8_t>(chunk >> 8));
    if (padding < 1) bytes.push_back(static_cast<std::uint8_t>(chunk));
  }
  return bytes;
}

}  // namespace

// Members are initialized in declaration order, registry_ before klass_, so the lookup must go
// through the member: the parameter has already been moved from. The registry must not be null.
QLValueClassTypeAdapter::QLValueClassTypeAdapter(std::shared_ptr<const QLTypeRegistry> registry,
                                                 std::string_view className)
    : registry_(std::move(registry)), klass_(registry_->classNamed(className)) {
  if (klass_ == nullptr) {
    throw std::logic_error("the value class " + std::string(className) + " is not registered");
  }
}

// Matches by class identity, so a descriptor of a subclass gets -1, as does a null type.
std::int64_t QLValueClassTypeAdapter::rankingToAdaptType(const QLTypeDescriptor* type) const {
  return type != nullptr && type->describedClass() == klass_ ? 0 : -1;
}

std::expected<QLAny, Error> QLValueClassTypeAdapter::objectForNotation(const json::Value& notation,
                                                                       const QLTypeDescriptor*) {
  if (!notation.is_object()) {
    return mismatch("A " + klass_->name() + " is written as a map, not as " +
                    std::string(notation.type_name()));
  }
  auto value = readValue(notation);
  if (!value) return std::unexpected(value.error());
  return QLAny{std::move(*value)};
}

std::expected<json::Value, Error> QLValueClassTypeAdapter::notationForObject(
    const QLAny& object, const QLTypeDescriptor*) {
  // A null result covers both nil and scalars, so isNil separates them: nil is written as JSON
  // null, a scalar is an error.
  QLObjectPtr value = objectOf(object);
  if (value == nullptr) {
    if (isNil(object)) return json::Value(nullptr);
    return mismatch("A scalar is not a " + klass_->name());
  }
  // The exact match is what lets writeValue cast by reference, where a wrong type would throw
  // std::bad_cast. An instance of a subclass is refused too.
  if (registry_->classOf(*value) != klass_) return mismatch("An object is not a " + klass_->name());
  json::Value map = notationStructureFactory()->createMap();
  map[std::string(QLGraphAdapter::kClassKey)] = klass_->name();
  if (auto written = writeValue(*value, map); !written) return std::unexpected(written.error());
  return map;
}

// Dates.

std::expected<QLObjectPtr, Error> QLValueTypeAdapterA::readValue(const json::Value& map) const {
  // Integers count as numbers here, so "time": 1700000000 reads as well as 1700000000.5.
  auto seconds = readNumber(map, kTimeKey);
  if (!seconds) return badField(klass(), kTimeKey, "a number");
  return std::make_shared<QLDate>(Date::fromUnixTime(*seconds));
}

std::expected<void, Error> QLValueTypeAdapterA::writeValue(const QLObject& value,
                                                           json::Value& map) const {
  double seconds = dynamic_cast<const QLDate&>(value).value().unixTime();
  if (!std::isfinite(seconds)) return mismatch("A date that is not a finite time");
  map[std::string(kTimeKey)] = seconds;
  return {};
}

// Images.

std::expected<QLObjectPtr, Error> QLValueTypeAdapterB::readValue(const json::Value& map) const {
  const json::Value* data = field(map, kDataKey);
  if (data == nullptr || !data->is_string()) return badField(klass(), kDataKey, "a text");
  // Empty text decodes to no bytes and gives an image with empty data, not an error.
  auto bytes = decodeBase64(data->get_ref<const std::string&>());
  if (!bytes) return badField(klass(), kDataKey, "base64 text");
  return std::make_shared<QLImage>(std::move(*bytes));
}

std::expected<void, Error> QLValueTypeAdapterB::writeValue(const QLObject& value,
                                                           json::Value& map) const {
  map[std::string(kDataKey)] = encodeBase64(dynamic_cast<const QLImage&>(value).data);
  return {};
}

// Structs.

std::int64_t QLValueTypeAdapterC::rankingToAdaptType(const QLTypeDescriptor* type) const {
  // Compares descriptor addresses, so it relies on named() returning the same descriptor for the
  // same name. structName() is virtual, which lets QLValueTypeAdapterC2 inherit this ranking under
  // its own name.
  if (type == &QLStructTypeDescriptor::named(structName())) return 0;
  return QLValueClassTypeAdapter::rankingToAdaptType(type);
}

std::expected<QLObjectPtr, Error> QLValueTypeAdapterC::readValue(const json::Value& map) const {
  // The slots follow the order of kKeys, which must match the constructor's arguments: location 2
  // and length 5 become QLIndexRange(2, 5).
  std::array<std::uint64_t, 2> fields{};
  constexpr std::array<std::string_view, 2> kKeys = {"location", "length"};
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    const json::Value* v = field(map, kKeys[i]);
    std::optional<std::uint64_t> read =
        v != nullptr ? readUnsigned<std::uint64_t>(*v) : std::nullopt;
    if (!read) return badField(klass(), kKeys[i], "a non-negative integer");
    fields[i] = *read;
  }
  return std::make_shared<QLIndexRange>(fields[0], fields[1]);
}

std::expected<void, Error> QLValueTypeAdapterC::writeValue(const QLObject& value,
                                                           json::Value& map) const {
  const auto& range = dynamic_cast<const QLIndexRange&>(value);
  map["location"] = range.location;
  map["length"] = range.length;
  return {};
}

std::expected<QLObjectPtr, Error> QLValueTypeAdapterC2::readValue(const json::Value& map) const {
  auto latitude = readNumber(map, "latitude");
  if (!latitude) return badField(klass(), "latitude", "a number");
  auto longitude = readNumber(map, "longitude");
  if (!longitude) return badField(klass(), "longitude", "a number");
  return std::make_shared<QLCoordinate2D>(*latitude, *longitude);
}

std::expected<void, Error> QLValueTypeAdapterC2::writeValue(const QLObject& value,
                                                            json::Value& map) const {
  const auto& coordinate = dynamic_cast<const QLCoordinate2D&>(value);
  if (!std::isfinite(coordinate.latitude) || !std::isfinite(coordinate.longitude)) {
    return mismatch("A coordinate that is not a finite position");
  }
  map["latitude"] = coordinate.latitude;
  map["longitude"] = coordinate.longitude;
  return {};
}

// Index paths.

std::expected<QLObjectPtr, Error> QLValueTypeAdapterD::readValue(const json::Value& map) const {
  const json::Value* list = field(map, kIndexesKey);
  if (list == nullptr || !list->is_array()) return badField(klass(), kIndexesKey, "a list");
  auto path = std::make_shared<QLIndexPathValue>();
  for (const auto& element : *list) {
    // Two limits apply: 4294967296 does not fit uint32_t and gives no value, while 3000000000 fits
    // but exceeds the int32_t maximum. One bad element fails the whole path; an empty list gives
    // an empty path.
    auto index = readUnsigned<std::uint32_t>(element);
    // The same range as an index-path collection's keys.
    if (!index || *index > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
      return badField(klass(), kIndexesKey, "a list of indexes from 0 to 2147483647");
    }
    path->indexes.push_back(*index);
  }
  return path;
}

std::expected<void, Error> QLValueTypeAdapterD::writeValue(const QLObject& value,
                                                           json::Value& map) const {
  json::Value list = notationStructureFactory()->createList();
  for (std::uint32_t index : dynamic_cast<const QLIndexPathValue&>(value).indexes) {
    // Applies the reader's upper limit, so an index that could not be read back is not written.
    // The list enters the map only after each index has passed.
    if (index > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
      return mismatch("The index " + std::to_string(index) + " is beyond 2147483647");
    }
    list.push_back(index);
  }
  map[std::string(kIndexesKey)] = std::move(list);
  return {};
}

}  // namespace zanthe
