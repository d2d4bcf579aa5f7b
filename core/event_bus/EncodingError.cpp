/*
 * Gives the encoding failure its short text and its form as a general Error, whose message is
 * assembled from the same domain and code the Error carries.
 */
#include "core/event_bus/EncodingError.hpp"

#include <string>

namespace zanthe {

namespace {
constexpr std::string_view kDomain = "QLZantheSDK.EncodingError";
}  // namespace

std::string_view toString(EncodingError) {
  return "unexpectedObject";
}

Error toError(EncodingError error) {
  const int code = static_cast<int>(error);
  // The escapes are the UTF-8 bytes of the typographic apostrophe; the "t" after them is no hex
  // digit, so it ends the last escape.
  return Error{std::string(kDomain), code,
               "The operation couldn\xe2\x80\x99t be completed. (" + std::string(kDomain) +
                   " error " + std::to_string(code) + ".)"};
}

}  // namespace zanthe
