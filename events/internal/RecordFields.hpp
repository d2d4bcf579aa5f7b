// Helpers shared by the writers and rebuilders of the trigger-event records: a JSON number that
// refuses non-finite values, and the reading of required row attributes with a typed error.
#pragma once

#include <cmath>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "events/EventsError.hpp"
#include "platform/Json.hpp"
#include "platform/Uuid.hpp"

namespace zanthe::internal {

inline std::expected<json::Value, Error> finiteNumber(std::string_view member, double value) {
  if (!std::isfinite(value)) return std::unexpected(toError(EventsError::invalidValue, member));
  return json::Value(value);
}

template <class T>
std::expected<T, Error> required(const std::optional<T>& value, std::string_view attribute) {
  if (!value) return std::unexpected(toError(EventsError::missingAttribute, attribute));
  return *value;
}

inline std::expected<Uuid, Error> requiredUuid(const std::optional<std::string>& text,
                                               std::string_view attribute) {
  if (!text) return std::unexpected(toError(EventsError::missingAttribute, attribute));
  auto id = Uuid::fromString(*text);
  if (!id) return std::unexpected(toError(EventsError::invalidIdentifier, attribute));
  return *id;
}

}  // namespace zanthe::internal
