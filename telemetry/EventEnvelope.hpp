// EventEnvelope: one telemetry upload: the format version, the context of the moment of the
// upload and a batch of events in batch order.
//
//   EventEnvelope envelope(EventContext(), batch);
//   std::expected<json::Value, Error> body = envelope.encode();  // {"version":1,"context":...}
//
// "version" is always 1, and "version", "context" and "events" are always written ("events": []
// for no events). Writing fails with the first event that cannot be written (a payload number
// that is not finite); the telemetry service leaves such events out before it builds an envelope.
#pragma once

#include <cstdint>
#include <expected>
#include <vector>

#include "core/event_bus/Event.hpp"
#include "platform/Error.hpp"
#include "platform/Json.hpp"
#include "telemetry/EventContext.hpp"

namespace zanthe {

struct EventEnvelope {
  static constexpr const char* kVersionKey = "version";
  static constexpr const char* kContextKey = "context";
  static constexpr const char* kEventsKey = "events";
  static constexpr std::int64_t kVersion = 1;

  std::int64_t version = kVersion;
  EventContext context;
  std::vector<Event> events;

  EventEnvelope(EventContext eventContext, std::vector<Event> batch)
      : context(std::move(eventContext)), events(std::move(batch)) {}

  std::expected<json::Value, Error> encode() const;
};

}  // namespace zanthe
