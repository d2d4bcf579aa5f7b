#include "events/EventsError.hpp"

#include <string>

namespace zanthe {

std::string_view toString(EventsError error) {
  switch (error) {
    case EventsError::invalidValue:
      return "invalidValue";
    case EventsError::missingAttribute:
      return "missingAttribute";
    case EventsError::invalidIdentifier:
      return "invalidIdentifier";
    case EventsError::malformedValue:
      return "malformedValue";
    case EventsError::missingEntity:
      return "missingEntity";
  }
  return "unknown";
}

Error toError(EventsError error, std::string_view detail) {
  return Error{kEventsErrorDomain, static_cast<int>(error),
               std::string(toString(error)) + ": " + std::string(detail)};
}

}  // namespace zanthe
