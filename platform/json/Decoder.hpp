// json::Decoder and its containers: strict, typed reading of a parsed JSON value that reports
// every failure as a DecodingError with its coding path.
//
//   static Fence decode(const json::Decoder& d) {
//     auto c = d.keyed();
//     return Fence{c.decode<std::string>("id"), c.decodeIfPresent<double>("radius")};
//   }
//
// Rules, as a strict platform decoder applies them:
// - a missing key is `keyNotFound`; a null where a value is required is `valueNotFound` (so a
//   null counts as missing for `decodeIfPresent` and `contains`);
// - a value of the wrong JSON type is `typeMismatch` (no coercion between strings, numbers and
//   booleans);
// - integers decode only when the number is integral and fits the exact width (25.0 gives 25 for
//   an Int; 25.5 or, for a UInt16, 65536 is `dataCorrupted`); a float must fit a float's range.
//
// Built-in types: bool, the fixed-width integers, double, float, std::string, std::vector<T>,
// std::map<std::string, T>, std::optional<T> (null or absent gives nothing), Date (seconds since
// 2001-01-01, the default date form), Uuid and Url (from their string forms), json::Value (any
// value as it is). Any other type T decodes with `static T decode(const json::Decoder&)`, or with a
// specialisation of `json::Decoding<T>`. Failures inside are thrown as DecodingException; the
// entry points in platform/Json.hpp turn them into an error value.
//
// Containers and decoders refer to the parsed value, which must outlive them. An UnkeyedDecoder
// is a cursor: copies advance independently of one another.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/Date.hpp"
#include "platform/Url.hpp"
#include "platform/Uuid.hpp"
#include "platform/json/DecodingError.hpp"

namespace zanthe::json {

using Value = nlohmann::ordered_json;

// A coding path shared between a container and the decoders made from it; entries are only
// materialised when an error is reported.
class CodingPath {
 public:
  CodingPath() = default;
  CodingPath appending(std::string entry) const;
  CodingPath appendingIndex(std::size_t index) const;
  std::vector<std::string> entries() const;
  std::size_t size() const { return size_; }

 private:
  struct Node {
    std::shared_ptr<const Node> parent;
    std::string entry;
  };
  std::shared_ptr<const Node> tail_;
  std::size_t size_ = 0;
};

class KeyedDecoder;
class UnkeyedDecoder;
class Decoder;

template <class T>
struct Decoding;

// Names used in error messages: a type name ("Int32", "String") and the JSON type found.
std::string_view describeFound(const Value& value);

class Decoder {
 public:
  explicit Decoder(const Value& value, CodingPath path = {})
      : value_(&value), path_(std::move(path)) {}

  const Value& value() const { return *value_; }
  std::vector<std::string> codingPath() const { return path_.entries(); }
  const CodingPath& path() const { return path_; }
  bool isNull() const { return value_->is_null(); }

  // The value as a JSON object. Null is `valueNotFound`; any other non-object `typeMismatch`.
  KeyedDecoder keyed() const;
  // The value as a JSON array. Null is `valueNotFound`; any other non-array `typeMismatch`.
  UnkeyedDecoder unkeyed() const;

  // The whole value decoded as T.
  template <class T>
  T singleValue() const {
    return Decoding<T>::decode(*this);
  }

  DecodingException error(DecodingErrorKind kind, std::string message) const {
    return DecodingException(DecodingError{kind, path_.entries(), std::move(message)});
  }
  DecodingException dataCorrupted(std::string message) const {
    return error(DecodingErrorKind::dataCorrupted, std::move(message));
  }
  // `typeMismatch` (or `valueNotFound` when the value is null) for a value that is not `expected`.
  DecodingException mismatch(std::string_view expected) const;

 private:
  const Value* value_;
  CodingPath path_;
};

class KeyedDecoder {
 public:
  // REQUIRES: decoder.value().is_object().
  explicit KeyedDecoder(Decoder decoder) : self_(std::move(decoder)) {}

  std::vector<std::string> codingPath() const { return self_.codingPath(); }
  // Keys in the order of the text.
  std::vector<std::string> allKeys() const;
  // Present and not null.
  bool contains(std::string_view key) const;
  // Present (null included).
  bool containsKey(std::string_view key) const;
  // Present and null.
  bool decodeNil(std::string_view key) const;

  template <class T>
  T decode(std::string_view key) const {
    return Decoding<T>::decode(decoder(key));
  }

  // Nothing when the key is absent or null; otherwise as `decode`, errors included.
  template <class T>
  std::optional<T> decodeIfPresent(std::string_view key) const {
    if (!contains(key)) return std::nullopt;
    return Decoding<T>::decode(decoder(key));
  }

  KeyedDecoder nestedKeyed(std::string_view key) const;
  UnkeyedDecoder nestedUnkeyed(std::string_view key) const;

  // The decoder of the value under `key`, for a custom type. A missing key is `keyNotFound`.
  Decoder decoder(std::string_view key) const;

  // `dataCorrupted` at this container's path, or at the path of `key` below it.
  DecodingException dataCorrupted(std::string message) const {
    return self_.dataCorrupted(std::move(message));
  }
  DecodingException dataCorrupted(std::string_view key, std::string message) const;

 private:
  const Value* find(std::string_view key) const;
  Decoder self_;
};

class UnkeyedDecoder {
 public:
  // REQUIRES: decoder.value().is_array().
  explicit UnkeyedDecoder(Decoder decoder) : self_(std::move(decoder)) {}

  std::vector<std::string> codingPath() const { return self_.codingPath(); }
  std::size_t count() const { return self_.value().size(); }
  bool isAtEnd() const { return index_ >= count(); }
  std::size_t currentIndex() const { return index_; }

  // Each of these reads the next element and moves past it only when it succeeds. Reading past
  // the end is `valueNotFound`.
  template <class T>
  T decode() {
    T result = Decoding<T>::decode(next());
    ++index_;
    return result;
  }
  // Nothing (and moves on) for a null element; nothing at the end.
  template <class T>
  std::optional<T> decodeIfPresent() {
    if (isAtEnd()) return std::nullopt;
    if (decodeNil()) return std::nullopt;
    return decode<T>();
  }
  // True, and moves on, when the next element is null.
  bool decodeNil();
  KeyedDecoder nestedKeyed();
  UnkeyedDecoder nestedUnkeyed();
  Decoder decoder();

  DecodingException dataCorrupted(std::string message) const {
    return self_.dataCorrupted(std::move(message));
  }

 private:
  Decoder next() const;
  Decoder self_;
  std::size_t index_ = 0;
};

// --- Built-in decodable types ---------------------------------------------------------------

namespace internal {

template <class T>
constexpr std::string_view integerName() {
  constexpr bool s = std::is_signed_v<T>;
  switch (sizeof(T)) {
    case 1:
      return s ? "Int8" : "UInt8";
    case 2:
      return s ? "Int16" : "UInt16";
    case 4:
      return s ? "Int32" : "UInt32";
    default:
      return s ? "Int64" : "UInt64";
  }
}

std::string numberText(const Value& value);

}  // namespace internal

template <class T>
requires requires(const Decoder& d) {
  { T::decode(d) } -> std::convertible_to<T>;
}
struct Decoding<T> {
  static T decode(const Decoder& d) { return T::decode(d); }
};

template <>
struct Decoding<bool> {
  static bool decode(const Decoder& d) {
    if (!d.value().is_boolean()) throw d.mismatch("Bool");
    return d.value().get<bool>();
  }
};

template <std::integral T>
requires(!std::same_as<T, bool>) struct Decoding<T> {
  static T decode(const Decoder& d) {
    const Value& v = d.value();
    if (!v.is_number()) throw d.mismatch(internal::integerName<T>());
    if (v.is_number_unsigned()) {
      const auto u = v.get<std::uint64_t>();
      if (u <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return static_cast<T>(u);
    } else if (v.is_number_integer()) {
      const auto i = v.get<std::int64_t>();
      if (std::in_range<T>(i)) return static_cast<T>(i);
    } else {
      // Exact bounds as doubles: [min, 2^digits) for either signedness.
      const double x = v.get<double>();
      const double lower = static_cast<double>(std::numeric_limits<T>::min());
      const double upper = std::ldexp(1.0, std::numeric_limits<T>::digits);
      if (std::isfinite(x) && std::trunc(x) == x && x >= lower && x < upper) {
        return static_cast<T>(x);
      }
    }
    throw d.dataCorrupted("Parsed JSON number <" + internal::numberText(v) + "> does not fit in " +
                          std::string(internal::integerName<T>()) + ".");
  }
};

template <std::floating_point T>
struct Decoding<T> {
  static T decode(const Decoder& d) {
    const Value& v = d.value();
    constexpr std::string_view name = sizeof(T) == sizeof(float) ? "Float" : "Double";
    if (!v.is_number()) throw d.mismatch(name);
    const double x = v.get<double>();
    if (!std::isfinite(x) || std::fabs(x) > static_cast<double>(std::numeric_limits<T>::max())) {
      throw d.dataCorrupted("Parsed JSON number <" + internal::numberText(v) +
                            "> does not fit in " + std::string(name) + ".");
    }
    return static_cast<T>(x);
  }
};

template <>
struct Decoding<std::string> {
  static std::string decode(const Decoder& d) {
    if (!d.value().is_string()) throw d.mismatch("String");
    return d.value().get_ref<const std::string&>();
  }
};

template <>
struct Decoding<Value> {
  static Value decode(const Decoder& d) { return d.value(); }
};

template <>
struct Decoding<Date> {
  static Date decode(const Decoder& d) {
    return Date::fromSecondsSinceReferenceDate(Decoding<double>::decode(d));
  }
};

// The standard text form, either letter case; any other string is `dataCorrupted`.
template <>
struct Decoding<Uuid> {
  static Uuid decode(const Decoder& d) {
    auto id = Uuid::fromString(Decoding<std::string>::decode(d));
    if (!id) throw d.dataCorrupted("Attempted to decode UUID from invalid UUID string.");
    return *id;
  }
};

// A URL reference (see Url::parse); any other string, the empty one included, is `dataCorrupted`.
template <>
struct Decoding<Url> {
  static Url decode(const Decoder& d) {
    auto url = Url::parse(Decoding<std::string>::decode(d));
    if (!url) throw d.dataCorrupted("Invalid URL string.");
    return *url;
  }
};

template <class T>
struct Decoding<std::optional<T>> {
  static std::optional<T> decode(const Decoder& d) {
    if (d.isNull()) return std::nullopt;
    return Decoding<T>::decode(d);
  }
};

template <class T>
struct Decoding<std::vector<T>> {
  static std::vector<T> decode(const Decoder& d) {
    auto items = d.unkeyed();
    std::vector<T> out;
    out.reserve(items.count());
    while (!items.isAtEnd()) out.push_back(items.decode<T>());
    return out;
  }
};

template <class T>
struct Decoding<std::map<std::string, T>> {
  static std::map<std::string, T> decode(const Decoder& d) {
    auto object = d.keyed();
    std::map<std::string, T> out;
    for (const auto& key : object.allKeys()) out.emplace(key, object.decode<T>(key));
    return out;
  }
};

}  // namespace zanthe::json
