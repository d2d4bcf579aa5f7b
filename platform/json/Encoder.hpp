// JSON encoding: values to json::Value (objects keep the order in which keys were written) and
// to compact text with doubles in their shortest round-trip form.
//
//   json::KeyedEncoder out;
//   out.encode("type", "Point").encode("coordinates", coords).encodeIfPresent("id", id);
//   std::string text = json::encodeText(std::move(out).value());  // {"type":"Point",...}
//
// Built-in types are those of json::Decoder. Any other type T encodes with
// `json::Value encode() const`, or with a specialisation of `json::Encoding<T>`.
// A double is written as the shortest text that reads back as the same double ("0.1" stays
// "0.1"; an integral double keeps a ".0", e.g. "25.0"). NaN and infinities have no JSON form and
// are written as null.
#pragma once

#include <concepts>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Date.hpp"
#include "platform/Url.hpp"
#include "platform/Uuid.hpp"
#include "platform/json/Decoder.hpp"

namespace zanthe::json {

template <class T>
struct Encoding;

template <class T>
Value encode(const T& value) {
  return Encoding<T>::encode(value);
}

template <class T>
requires requires(const T& t) {
  { t.encode() } -> std::convertible_to<Value>;
}
struct Encoding<T> {
  static Value encode(const T& t) { return t.encode(); }
};

template <class T>
requires std::integral<T> || std::floating_point<T>
struct Encoding<T> {
  static Value encode(T v) { return Value(v); }
};

template <>
struct Encoding<std::string> {
  static Value encode(const std::string& v) { return Value(v); }
};

template <>
struct Encoding<std::string_view> {
  static Value encode(std::string_view v) { return Value(std::string(v)); }
};

template <std::size_t N>
struct Encoding<char[N]> {
  static Value encode(const char (&v)[N]) { return Value(std::string(v)); }
};

template <>
struct Encoding<Value> {
  static Value encode(const Value& v) { return v; }
};

template <>
struct Encoding<Date> {
  static Value encode(const Date& d) { return Value(d.secondsSinceReferenceDate); }
};

// Upper-case standard text form.
template <>
struct Encoding<Uuid> {
  static Value encode(const Uuid& id) { return Value(id.toString()); }
};

template <>
struct Encoding<Url> {
  static Value encode(const Url& url) { return Value(url.toString()); }
};

template <class T>
struct Encoding<std::optional<T>> {
  static Value encode(const std::optional<T>& v) {
    return v ? Encoding<T>::encode(*v) : Value(nullptr);
  }
};

template <class T>
struct Encoding<std::vector<T>> {
  static Value encode(const std::vector<T>& items) {
    Value out = Value::array();
    for (const auto& item : items) out.push_back(Encoding<T>::encode(item));
    return out;
  }
};

template <class T>
struct Encoding<std::map<std::string, T>> {
  static Value encode(const std::map<std::string, T>& items) {
    Value out = Value::object();
    for (const auto& [key, item] : items) out[key] = Encoding<T>::encode(item);
    return out;
  }
};

// Builds a JSON object key by key, in writing order.
class KeyedEncoder {
 public:
  template <class T>
  KeyedEncoder& encode(std::string_view key, const T& value) {
    object_[std::string(key)] = Encoding<T>::encode(value);
    return *this;
  }
  // Leaves the key out entirely when `value` is empty (never writes null).
  template <class T>
  KeyedEncoder& encodeIfPresent(std::string_view key, const std::optional<T>& value) {
    if (value) encode(key, *value);
    return *this;
  }
  const Value& value() const& { return object_; }
  Value value() && { return std::move(object_); }

 private:
  Value object_ = Value::object();
};

// Compact text (no blanks). Invalid UTF-8 in strings is replaced by U+FFFD instead of failing.
std::string encodeText(const Value& value);

}  // namespace zanthe::json
