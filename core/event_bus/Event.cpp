/*
 * Builds events and converts priorities to and from text. The constructor without an identifier
 * generates one and delegates to the constructor that takes it, so the fields are filled in one
 * place.
 */
#include "core/event_bus/Event.hpp"

#include <utility>

#include "platform/Uuid.hpp"

namespace zanthe {

Event::Event(std::string type, std::optional<CustomPayload> payload, Priority priority,
             Date timestamp)
    : Event(std::move(type), Uuid::random().toString(), std::move(payload), priority, timestamp) {}

Event::Event(std::string type, std::string eventId, std::optional<CustomPayload> payload,
             Priority priority, Date timestamp)
    : eventPriority_(priority),
      eventType_(std::move(type)),
      eventId_(std::move(eventId)),
      timestamp_(timestamp),
      payload_(std::move(payload)) {}

std::string_view toString(Event::Priority priority) {
  return priority == Event::Priority::high ? "high" : "normal";
}

// The match is exact, case included. Other text, such as "low", gives nothing instead of a default
// priority, so the caller decides what to do with it.
template <>
std::optional<Event::Priority> fromString<Event::Priority>(std::string_view text) {
  if (text == "high") return Event::Priority::high;
  if (text == "normal") return Event::Priority::normal;
  return std::nullopt;
}

}  // namespace zanthe
