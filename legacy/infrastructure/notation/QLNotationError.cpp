/*
 * Builds error values in the notation domain and the texts for them; the message functions only
 * return a string, which a caller pairs with a code through makeNotationError.
 */
#include "legacy/infrastructure/notation/QLNotationError.hpp"

namespace zanthe {

Error makeNotationError(QLNotationErrorCode code, std::string message) {
  // The code is stored as a plain integer, so unknownClass becomes 2.
  return Error{std::string(kQLNotationErrorDomain), static_cast<int>(code), std::move(message)};
}

std::string noNativeClassMappingMessage(std::string_view platform, std::string_view className) {
  std::string text = "No native class mapping found for ";
  text += platform;
  text += '/';
  text += className;
  return text;
}

std::string noTypeAdapterMessage(std::string_view typeDescription) {
  std::string text = "No QLPTypeAdapter was registered to handle: ";
  text += typeDescription;
  return text;
}

std::string unreadableClassMapMessage(std::string_view readerError) {
  std::string text = "Couldn't read JSON mappings. The deserialization error was: ";
  text += readerError;
  return text;
}

}  // namespace zanthe
