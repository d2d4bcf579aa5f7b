/*
 * Converts one event to a JSON object and back, leaving the payload to CodableDictionary in both
 * directions. Writing reports a payload failure in its result, while reading throws, so that it
 * can be nested in a larger decoding.
 */
#include "telemetry/EventCoding.hpp"

#include <optional>
#include <string>
#include <utility>

#include "telemetry/CodableDictionary.hpp"

namespace zanthe {

std::expected<json::Value, Error> encodeEvent(const Event& event) {
  json::KeyedEncoder out;
  out.encode(EventKeys::eventPriority, toString(event.eventPriority()))
      .encode(EventKeys::eventType, event.eventType())
      .encode(EventKeys::eventId, event.eventId())
      .encode(EventKeys::timestamp, event.timestamp().unixTime());
  json::Value object = std::move(out).value();
  if (event.payload()) {
    // Payload encoding can fail, so its result is checked before anything is stored under the key.
    auto payload = CodableDictionary(event.payload()->data).encode();
    if (!payload) return std::unexpected(std::move(payload.error()));
    object[EventKeys::payload] = std::move(*payload);
  }
  return object;
}

}  // namespace zanthe

namespace zanthe::json {

Event Decoding<Event>::decode(const Decoder& decoder) {
  const KeyedDecoder container = decoder.keyed();
  const auto priorityText = container.decode<std::string>(EventKeys::eventPriority);
  const auto priority = fromString<Event::Priority>(priorityText);
  // An unknown priority text is reported as corrupt data under its key, before the other members
  // are read.
  if (!priority) {
    throw container.dataCorrupted(
        EventKeys::eventPriority,
        "Cannot initialize Priority from invalid String value " + priorityText);
  }
  auto type = container.decode<std::string>(EventKeys::eventType);
  auto id = container.decode<std::string>(EventKeys::eventId);
  const auto seconds = container.decode<double>(EventKeys::timestamp);
  std::optional<CustomPayload> payload;
  if (container.containsKey(EventKeys::payload)) {
    // Passing a decoder selects the overload that throws, so one bad payload member ends the
    // decoding of the whole event.
    payload = CustomPayload{CodableDictionary::decode(container.decoder(EventKeys::payload))};
  }
  return Event(std::move(type), std::move(id), std::move(payload), *priority,
               Date::fromUnixTime(seconds));
}

}  // namespace zanthe::json
