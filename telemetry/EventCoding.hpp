// JSON coding of telemetry events, in the form the telemetry endpoint takes them.
//
//   std::expected<json::Value, Error> object = encodeEvent(event);
//   // {"eventPriority":"normal","eventType":"sdkInit","eventId":"6B29...","timestamp":1.6e9}
//   auto back = json::decode<Event>(json::encodeText(*object));   // equal to `event`
//
// Members in the order "eventPriority", "eventType", "eventId", "timestamp" (seconds since
// 1970-01-01T00:00:00Z, with fraction), then "payload" only when the event has one (an empty
// payload is {}; never null). Writing fails only for a payload number that is not finite.
// Reading needs the four first members with the right kinds and a priority of "high" or
// "normal"; a "payload" member, when the key is there, must be an object that CodableDictionary
// reads ("payload": null fails). Unknown keys are ignored; the identifier read is kept.
#pragma once

#include <expected>

#include "core/event_bus/Event.hpp"
#include "platform/Error.hpp"
#include "platform/Json.hpp"

namespace zanthe {

struct EventKeys {
  static constexpr const char* eventPriority = "eventPriority";
  static constexpr const char* eventType = "eventType";
  static constexpr const char* eventId = "eventId";
  static constexpr const char* timestamp = "timestamp";
  static constexpr const char* payload = "payload";
};

std::expected<json::Value, Error> encodeEvent(const Event& event);

}  // namespace zanthe

namespace zanthe::json {

template <>
struct Decoding<Event> {
  static Event decode(const Decoder& decoder);
};

}  // namespace zanthe::json
