#include "legacy/infrastructure/utilities/QLNames.hpp"

namespace zanthe {

std::optional<std::string> QLStringForNSStreamEvent(std::uint64_t event) {
  switch (event) {
    case 0:
      return "NSStreamEventNone";
    case 1:
      return "NSStreamEventOpenCompleted";
    case 2:
      return "NSStreamEventHasBytesAvailable";
    case 4:
      return "NSStreamEventHasSpaceAvailable";
    case 8:
      return "NSStreamEventErrorOccurred";
    case 16:
      return "NSStreamEventEndEncountered";
    default:
      return std::nullopt;
  }
}

std::string QLStringFromAuthenticationState(std::uint64_t state) {
  switch (state) {
    case 0:
      return "Not authenticated";
    case 1:
      return "Authenticating";
    case 2:
      return "Authenticated";
    default:
      return "Unknown";
  }
}

}  // namespace zanthe
