#include "core/logging/LogEvent.hpp"

namespace zanthe {

std::string LogEvent::formattedMessage() const {
  if (!error) return message;
  return message + ", error: " + error->localizedDescription;
}

Event LogEvent::toEvent() const {
  auto optionalValue = [](const auto& field) -> std::optional<PayloadValue> {
    if (!field) return std::nullopt;
    return PayloadValue{*field};
  };
  CustomPayload payload;
  payload.data[kLevelKey] = PayloadValue{std::string(toString(level))};
  payload.data[kMessageKey] = PayloadValue{message};
  payload.data[kScopeKey] = PayloadValue{scope};
  payload.data[kMethodKey] = optionalValue(method);
  payload.data[kLineKey] = optionalValue(line);
  payload.data[kStacktraceKey] = optionalValue(stacktrace);
  payload.data[kErrorKey] =
      error ? std::optional<PayloadValue>(error->localizedDescription) : std::nullopt;
  return Event(kEventType, std::move(payload), Event::Priority::normal, timestamp);
}

}  // namespace zanthe
