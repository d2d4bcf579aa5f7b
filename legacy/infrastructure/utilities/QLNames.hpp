// Names of stream events and authentication states for log lines.
//
//   QLStringFromAuthenticationState(2);  // "Authenticated"
//
// Pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zanthe {

// The name of one stream event flag; nothing for any other value (a combination of flags too).
std::optional<std::string> QLStringForNSStreamEvent(std::uint64_t event);

// "Not authenticated" (0), "Authenticating" (1), "Authenticated" (2), else "Unknown".
std::string QLStringFromAuthenticationState(std::uint64_t state);

}  // namespace zanthe
