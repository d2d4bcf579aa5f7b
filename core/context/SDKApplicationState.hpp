// SDKApplicationState: whether the host application runs in the foreground or the background.
// The raw values are what the older layer passes as integers; the text form is what trigger
// events and page requests carry. There is no reading from text.
//
//   auto state = sdkApplicationStateFromRawValue(1);  // SDKApplicationState::background
//   toString(*state);                                  // "background"
#pragma once

#include <optional>
#include <ostream>
#include <string_view>

namespace zanthe {

enum class SDKApplicationState : int { foreground = 0, background = 1 };

constexpr int rawValue(SDKApplicationState state) {
  return static_cast<int>(state);
}

// Nothing for any integer but 0 and 1.
constexpr std::optional<SDKApplicationState> sdkApplicationStateFromRawValue(long long raw) {
  if (raw == 0) return SDKApplicationState::foreground;
  if (raw == 1) return SDKApplicationState::background;
  return std::nullopt;
}

constexpr std::string_view toString(SDKApplicationState state) {
  return state == SDKApplicationState::background ? "background" : "foreground";
}

inline std::ostream& operator<<(std::ostream& out, SDKApplicationState state) {
  return out << toString(state);
}

}  // namespace zanthe
