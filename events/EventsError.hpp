// EventsError: why a trigger event or one of its records could not be written as JSON or rebuilt
// from its stored row.
//
//   if (!std::isfinite(value)) return std::unexpected(toError(EventsError::invalidValue,
//   "dwellTime"));
//
// A row that cannot be rebuilt fails for that record only; the store and its other rows stay
// readable.
#pragma once

#include <string_view>

#include "platform/Error.hpp"

namespace zanthe {

enum class EventsError {
  invalidValue = 0,       // a number without a JSON form (NaN, infinity)
  missingAttribute = 1,   // a stored row lacks an attribute the record needs
  invalidIdentifier = 2,  // a stored identifier text is not a UUID
  malformedValue = 3,     // a stored value does not have the expected shape
  missingEntity = 4,      // the store could not make a row of the record's entity
};

inline constexpr const char* kEventsErrorDomain = "QLZantheSDK.EventsError";

std::string_view toString(EventsError error);

// `detail` names the member or attribute concerned; never a value of it.
Error toError(EventsError error, std::string_view detail);

}  // namespace zanthe
