/*
 * Turns error kinds into names and into Error values, and reads the kind back from such an Error
 * by checking its domain and code.
 */
#include "persistence/DataControllerError.hpp"

namespace zanthe {

std::string_view toString(DataControllerError kind) {
  switch (kind) {
    case DataControllerError::notImplemented:
      return "notImplemented";
    case DataControllerError::storeNotLoaded:
      return "storeNotLoaded";
    case DataControllerError::notADatabase:
      return "notADatabase";
    case DataControllerError::newerSchema:
      return "newerSchema";
    case DataControllerError::readOnly:
      return "readOnly";
    case DataControllerError::diskFull:
      return "diskFull";
    case DataControllerError::corrupt:
      return "corrupt";
    case DataControllerError::decodingFailed:
      return "decodingFailed";
    case DataControllerError::unknownName:
      return "unknownName";
    case DataControllerError::ioError:
      return "ioError";
    case DataControllerError::busy:
      return "busy";
    case DataControllerError::noDirectory:
      return "noDirectory";
    case DataControllerError::noRow:
      return "noRow";
  }
  // Reached only by a value outside the enumerators. Leaving out a default lets the compiler warn
  // about a kind without a name.
  return "unknown";
}

// storeNotLoaded with "no store" gives code 1 and the text "storeNotLoaded: no store".
Error makeError(DataControllerError kind, std::string message) {
  return Error{std::string(kDataControllerErrorDomain), static_cast<int>(kind),
               std::string(toString(kind)) + ": " + message};
}

std::optional<DataControllerError> dataControllerErrorKind(const Error& error) {
  if (error.domain != kDataControllerErrorDomain) return std::nullopt;
  // noRow (12) is the upper bound, so code 13 gives nothing. A kind added after it must take its
  // place here.
  if (error.code < 0 || error.code > static_cast<int>(DataControllerError::noRow)) {
    return std::nullopt;
  }
  return static_cast<DataControllerError>(error.code);
}

}  // namespace zanthe
