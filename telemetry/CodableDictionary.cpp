/*
 * Moves telemetry payloads between typed maps and JSON in both directions. A producer's wider map
 * can pass through writable, which drops the kinds that have no payload form; encode turns a
 * payload map into an object or stops with an error, and decode rebuilds a map by trying kinds in
 * turn. The only state here that outlives a call is writable's mutex-guarded record of reported
 * keys.
 */
#include "telemetry/CodableDictionary.hpp"

#include <charconv>
#include <cmath>
#include <mutex>
#include <set>
#include <string_view>
#include <type_traits>

#include "core/logging/LogFactory.hpp"

namespace zanthe {
namespace {

constexpr std::string_view kLogScope = "Telemetry";

// A float written through double keeps its shortest float form: 0.8f goes out as 0.8, not as
// 0.800000011920929.
double floatAsShortestDouble(float value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  double result = value;
  std::from_chars(text, end, result);
  return result;
}

Error notFinite(const std::string& key) {
  return Error{CodableDictionary::kErrorDomain, 0,
               "The payload value under \"" + key + "\" is not a finite number."};
}

// Looks the name up by variant index, so the table has to keep the order of AnyPayloadValue's
// alternatives; index 5, a bool, gives "truth value".
std::string_view kindName(const AnyPayloadValue& value) {
  static constexpr std::string_view names[] = {
      "list of texts", "integer", "float", "double",          "text",      "truth value", "Int32",
      "UInt32",        "UInt64",  "date",  "list of numbers", "JSON value"};
  return names[value.index()];
}

}  // namespace

std::expected<json::Value, Error> CodableDictionary::encode() const {
  json::Value object = json::Value::object();
  for (const auto& [key, entry] : decoded) {
    if (!entry) continue;
    // The visitor returns nothing, so a failure is carried out through this variable; the first
    // one ends the writing and the partly built object is discarded.
    std::optional<Error> failure;
    std::visit(
        [&](const auto& value) {
          using V = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<V, float>) {
            if (!std::isfinite(value)) {
              failure = notFinite(key);
            } else {
              object[key] = floatAsShortestDouble(value);
            }
          } else if constexpr (std::is_same_v<V, double>) {
            if (!std::isfinite(value)) {
              failure = notFinite(key);
            } else {
              object[key] = value;
            }
          } else {
            object[key] = json::encode(value);
          }
        },
        *entry);
    if (failure) return std::unexpected(std::move(*failure));
  }
  return object;
}

EventDictionary CodableDictionary::decode(const json::Decoder& decoder) {
  const json::KeyedDecoder container = decoder.keyed();
  EventDictionary result;
  for (const std::string& key : container.allKeys()) {
    const json::Decoder member = container.decoder(key);
    try {
      result.emplace(key, PayloadValue{member.singleValue<std::vector<std::string>>()});
      continue;
    } catch (const json::DecodingException&) {
    }
    // The integer attempt has to precede the double one, or 3 would come back as a double; 2.5
    // fails here and is taken by the next attempt.
    try {
      result.emplace(key, PayloadValue{member.singleValue<std::int64_t>()});
      continue;
    } catch (const json::DecodingException&) {
    }
    try {
      result.emplace(key, PayloadValue{member.singleValue<double>()});
      continue;
    } catch (const json::DecodingException&) {
    }
    result.emplace(key, PayloadValue{member.singleValue<std::string>()});  // its error is final
  }
  return result;
}

std::expected<EventDictionary, json::DecodingError> CodableDictionary::decode(
    const json::Value& value) {
  try {
    return decode(json::Decoder(value));
  } catch (const json::DecodingException& e) {
    return std::unexpected(e.error());
  }
}

EventDictionary CodableDictionary::writable(const AnyPayloadMap& entries) {
  static std::mutex mutex;                                               // guards `reported`
  static std::set<std::string>* reported = new std::set<std::string>();  // never destroyed
  static bool* boundReported = new bool(false);                           // guarded likewise
  EventDictionary result;
  for (const auto& [key, entry] : entries) {
    if (!entry) {
      result.emplace(key, std::nullopt);
      continue;
    }
    const AnyPayloadValue& value = *entry;
    // The case numbers are positions in AnyPayloadValue, so reordering its alternatives means
    // changing them too. Each continue moves on to the next entry, and only a value of another
    // kind reaches the reporting below.
    switch (value.index()) {
      case 0:
        result.emplace(key, PayloadValue{std::get<0>(value)});
        continue;
      case 1:
        result.emplace(key, PayloadValue{std::get<1>(value)});
        continue;
      case 2:
        result.emplace(key, PayloadValue{std::get<2>(value)});
        continue;
      case 3:
        result.emplace(key, PayloadValue{std::get<3>(value)});
        continue;
      case 4:
        result.emplace(key, PayloadValue{std::get<4>(value)});
        continue;
      default:
        break;
    }
    bool first = false;
    bool boundReached = false;
    {
      std::lock_guard lock(mutex);
      // With 1000 keys remembered, a new key is no longer stored; the first such key sets the flag
      // and triggers the closing line, and later ones are silent. Keys already remembered stay
      // silent too.
      if (reported->size() < kReportedKeysBound) {
        first = reported->insert(key).second;
      } else if (!reported->contains(key) && !*boundReported) {
        *boundReported = true;
        boundReached = true;
      }
    }
    // Logging happens after the lock is released, so a slow logger does not hold up other threads
    // at the mutex.
    if (first) {
      LogFactory::create(std::string(kLogScope))
          ->debug("Payload value under \"" + key + "\" is a " + std::string(kindName(value)) +
                  ", which telemetry cannot write; it is left out");
    } else if (boundReached) {
      LogFactory::create(std::string(kLogScope))
          ->debug("Payload values under " + std::to_string(kReportedKeysBound) +
                  " keys were left out; values under further keys are left out unreported");
    }
  }
  return result;
}

}  // namespace zanthe
