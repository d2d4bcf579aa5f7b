#include "events/EventType.hpp"

#include <array>

namespace zanthe {
namespace {

constexpr std::array<std::string_view, 4> kTexts = {"fenceEntered", "fenceExited", "beaconDetected",
                                                    "beaconLost"};

}  // namespace

std::string_view toString(EventType type) {
  return kTexts.at(static_cast<std::size_t>(type));
}

std::optional<EventType> eventTypeFromRawValue(long long raw) {
  if (raw < 0 || raw >= static_cast<long long>(kTexts.size())) return std::nullopt;
  return static_cast<EventType>(raw);
}

std::optional<EventType> eventTypeFromString(std::string_view text) {
  for (std::size_t i = 0; i < kTexts.size(); ++i) {
    if (kTexts[i] == text) return static_cast<EventType>(i);
  }
  return std::nullopt;
}

}  // namespace zanthe
