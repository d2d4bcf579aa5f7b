// The errors of reading and writing object-graph notation, as platform `Error` values of the
// domain "QLNotationError". None of them can be retried with the same input.
//
//   std::expected<QLAny, Error> graph = configuration->objectForNotationString(text);
//   if (!graph && graph.error().code == int(QLNotationErrorCode::unknownClass)) { ... }
#pragma once

#include <string>
#include <string_view>

#include "platform/Error.hpp"

namespace zanthe {

inline constexpr std::string_view kQLNotationErrorDomain = "QLNotationError";

enum class QLNotationErrorCode {
  invalidJSON = 1,          // the text or data is not JSON (or nests beyond the parser's limit)
  unknownClass = 2,         // a class name the class maps and the registry do not know
  noTypeAdapter = 3,        // no adapter handles a type
  unresolvedReference = 4,  // a reference to an object the notation does not define
  duplicateIdentifier = 5,  // two objects of one notation carry the same identifier
  tooDeep = 6,              // nesting beyond QLGraphAdapter::kMaxDepth
  typeMismatch = 7,         // a value that does not fit the declared type
  invalidIndexPath = 8,     // an index-path key that is not an index
  invalidNotation = 9,      // a structure the notation does not have (e.g. a class name that is
                            // not text)
  invalidClassMap = 10,     // a class map that is not valid JSON or not of the map's shape
};

Error makeNotationError(QLNotationErrorCode code, std::string message);

// "No native class mapping found for <platform>/<class name>"
std::string noNativeClassMappingMessage(std::string_view platform, std::string_view className);
// "No QLPTypeAdapter was registered to handle: <type description>"
std::string noTypeAdapterMessage(std::string_view typeDescription);
// "Couldn't read JSON mappings. The deserialization error was: <reader's error>"
std::string unreadableClassMapMessage(std::string_view readerError);

}  // namespace zanthe
