// Event: one telemetry occurrence (a log line, a check-in, the start of the framework) as it is
// handed to the event bus, with its type name, priority, unique identifier, time and payload.
//
//   Event e("log", CustomPayload{{{"level", PayloadValue{std::string("info")}}}},
//           Event::Priority::normal, clock.now());
//   EventBus::shared()->event(e);
//
// Immutable after construction, so copies travel freely between threads. Two events are equal when
// their identifiers are equal; the other fields take no part in equality or hashing.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/Date.hpp"

namespace zanthe {

// The kinds of value a payload entry may hold, in the order a writer tries them.
using PayloadValue =
    std::variant<std::vector<std::string>, std::int64_t, float, double, std::string>;

// Named values of an event. An entry without a value is left out when the payload is written.
struct CustomPayload {
  std::map<std::string, std::optional<PayloadValue>> data;

  bool operator==(const CustomPayload&) const = default;
};

class Event {
 public:
  enum class Priority { high, normal };

  // Generates a fresh identifier: a random UUID in upper-case text form.
  Event(std::string type, std::optional<CustomPayload> payload, Priority priority, Date timestamp);
  // Keeps `eventId` as given: for events read back from storage or the wire.
  Event(std::string type, std::string eventId, std::optional<CustomPayload> payload,
        Priority priority, Date timestamp);

  Priority eventPriority() const { return eventPriority_; }
  const std::string& eventType() const { return eventType_; }
  const std::string& eventId() const { return eventId_; }
  Date timestamp() const { return timestamp_; }
  const std::optional<CustomPayload>& payload() const { return payload_; }
  const std::string& identifier() const { return eventId_; }

  bool operator==(const Event& other) const { return eventId_ == other.eventId_; }

 private:
  Priority eventPriority_;
  std::string eventType_;
  std::string eventId_;
  Date timestamp_;
  std::optional<CustomPayload> payload_;
};

// "high" / "normal".
std::string_view toString(Event::Priority priority);
template <typename E>
std::optional<E> fromString(std::string_view text);
template <>
std::optional<Event::Priority> fromString<Event::Priority>(std::string_view text);

}  // namespace zanthe

template <>
struct std::hash<zanthe::Event> {
  std::size_t operator()(const zanthe::Event& event) const noexcept {
    return std::hash<std::string>{}(event.eventId());
  }
};
