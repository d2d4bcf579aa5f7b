/*
 * Builds events, giving each a fresh random identifier unless the caller supplies one, and
 * converts priorities to and from text. The constructor without an identifier delegates to the
 * other, so fields are set in one place.
 */
#include "core/support/events/Event.hpp"

#include <uuid/uuid.h>

#include <utility>

namespace zanthe {
namespace {

std::string newEventId() {
  uuid_t uuid;
  uuid_generate_random(uuid);
  // A UUID in text form has 36 characters, plus the terminating null.
  char text[37];
  uuid_unparse_upper(uuid, text);
  return std::string(text);
}

}  // namespace

Event::Event(std::string type, std::optional<CustomPayload> payload, Priority priority,
             Date timestamp)
    : Event(std::move(type), newEventId(), std::move(payload), priority, timestamp) {}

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

template <>
std::optional<Event::Priority> fromString<Event::Priority>(std::string_view text) {
  // The match is exact and case-sensitive: "High" or an empty text gives no value rather than a
  // default priority.
  if (text == "high") return Event::Priority::high;
  if (text == "normal") return Event::Priority::normal;
  return std::nullopt;
}

}  // namespace zanthe
