// CodableDictionary: writes a telemetry payload map as one JSON object whose members are the map's
// keys, and reads such an object back, taking each value's kind from the JSON itself.
//
//   CodableDictionary payload(event.payload()->data);
//   std::expected<json::Value, Error> object = payload.encode();   // {"cause":"paging",...}
//   auto data = CodableDictionary::decode(json::parse(R"({"n":3})").value());  // n: int64 3
//
// Writing: an entry without a value is left out (never null); a list of texts becomes an array of
// strings, integers and floats numbers, texts strings. A float or double that is not finite has
// no JSON form and fails the writing with an error naming the key. Reading tries, for each
// member, a list of texts, a 64-bit integer (an integral number that fits), a double, a text, in
// that order; a member of none of these kinds (true, null, an object, an array holding anything
// but strings) fails the whole reading. Reading never gives a float.
//
// Producers may hand in values of other kinds (`AnyPayloadValue`); `writable` keeps the entries
// the writer can write and leaves the others out, reporting each such key once per process at
// debug level.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/event_bus/EventDictionary.hpp"
#include "platform/Date.hpp"
#include "platform/Error.hpp"
#include "platform/Json.hpp"

namespace zanthe {

// Every kind a producer may put in a payload: the five written ones first (as PayloadValue), then
// kinds that have no payload form and are left out: truth values, other integer widths, dates,
// lists of numbers, and any other JSON (maps, nested lists).
using AnyPayloadValue = std::variant<std::vector<std::string>, std::int64_t, float, double,
                                     std::string, bool, std::int32_t, std::uint32_t, std::uint64_t,
                                     Date, std::vector<double>, json::Value>;
using AnyPayloadMap = std::map<std::string, std::optional<AnyPayloadValue>>;

struct CodableDictionary {
  static constexpr const char* kErrorDomain = "QLZantheSDK.PayloadEncodingError";

  EventDictionary decoded;

  CodableDictionary() = default;
  explicit CodableDictionary(EventDictionary entries) : decoded(std::move(entries)) {}

  // REQUIRES nothing; fails only for a number that is not finite.
  std::expected<json::Value, Error> encode() const;

  // REQUIRES: `value` outlives nothing (the result holds copies).
  static std::expected<EventDictionary, json::DecodingError> decode(const json::Value& value);
  // The same at a decoder's level, throwing json::DecodingException (for nested decoding).
  static EventDictionary decode(const json::Decoder& decoder);

  // How many keys `writable` remembers having reported; past it one line says so and further
  // keys go unreported, so that a caller inventing keys cannot grow the process without bound.
  static constexpr std::size_t kReportedKeysBound = 1000;

  // The entries of `entries` the writer can write; the others are left out, each key reported
  // once per process (up to kReportedKeysBound keys) through the "Telemetry" logger at debug
  // level.
  static EventDictionary writable(const AnyPayloadMap& entries);
};

}  // namespace zanthe
