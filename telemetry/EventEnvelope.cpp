/*
 * Wraps the version, the context and the encoded events in one object, keeping batch order.
 */
#include "telemetry/EventEnvelope.hpp"

#include "telemetry/EventCoding.hpp"

namespace zanthe {

std::expected<json::Value, Error> EventEnvelope::encode() const {
  json::Value out = json::Value::object();
  out[kVersionKey] = version;
  out[kContextKey] = context.encode();
  json::Value array = json::Value::array();
  for (const Event& event : events) {
    auto object = encodeEvent(event);
    // One failing event discards the whole envelope, including the events already encoded.
    if (!object) return std::unexpected(std::move(object.error()));
    array.push_back(std::move(*object));
  }
  out[kEventsKey] = std::move(array);
  return out;
}

}  // namespace zanthe
