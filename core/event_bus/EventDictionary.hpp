// Event dictionaries: the payload maps of telemetry events, built from location fixes and
// headings and joined with `+=`.
//
//   EventDictionary payload{{"fenceId", PayloadValue{std::string(id)}}};
//   payload += toEventDictionary(heading);
//   payload += toEventDictionary(fix);
//
// Values are copied from the platform object as they stand: no rounding, no unit conversion, and
// the negative markers of unavailable readings (-1 speed, negative accuracies) are kept.
#pragma once

#include <map>
#include <string_view>
#include <unordered_map>

#include "core/event_bus/Event.hpp"
#include "platform/Location.hpp"

namespace zanthe {

// The representation telemetry payloads carry (CustomPayload::data).
using EventDictionary = decltype(CustomPayload::data);

struct EventDictionaryKeys {
  static constexpr std::string_view latitude = "latitude";
  static constexpr std::string_view longitude = "longitude";
  static constexpr std::string_view altitude = "altitude";
  static constexpr std::string_view horizontalAccuracy = "horizontalAccuracy";
  static constexpr std::string_view verticalAccuracy = "verticalAccuracy";
  static constexpr std::string_view speed = "speed";
  static constexpr std::string_view trueHeading = "trueHeading";
  static constexpr std::string_view magneticHeading = "magneticHeading";
  static constexpr std::string_view headingAccuracy = "headingAccuracy";
};

// Exactly six entries: latitude, longitude (degrees), altitude, horizontalAccuracy,
// verticalAccuracy (metres), speed (metres per second); each a present double.
EventDictionary toEventDictionary(const Location& fix);
// Exactly three entries: trueHeading, magneticHeading, headingAccuracy (degrees).
EventDictionary toEventDictionary(const Heading& heading);

// Sets every entry of `right` in `left`: on equal keys `right` wins, other entries of `left` stay.
// An entry of `right` without a value is stored as an entry without a value (the key stays).
template <class K, class V, class C, class A>
void operator+=(std::map<K, V, C, A>& left, const std::map<K, V, C, A>& right) {
  for (const auto& [key, value] : right) left.insert_or_assign(key, value);
}

template <class K, class V, class H, class E, class A>
void operator+=(std::unordered_map<K, V, H, E, A>& left,
                const std::unordered_map<K, V, H, E, A>& right) {
  for (const auto& [key, value] : right) left.insert_or_assign(key, value);
}

// The inverse of toString(Proximity): exactly "immediate", "near" or "far" (case-sensitive, no
// trimming) give their value; any other text gives unknown.
Proximity proximityFromDescription(std::string_view description);

}  // namespace zanthe
