/*
 * Turns error kinds into their names and back, and builds the one-line description that
 * DecodingException keeps as its `what` text.
 */
#include "platform/json/DecodingError.hpp"

namespace zanthe::json {

std::string_view toString(DecodingErrorKind kind) {
  switch (kind) {
    case DecodingErrorKind::keyNotFound:
      return "keyNotFound";
    case DecodingErrorKind::valueNotFound:
      return "valueNotFound";
    case DecodingErrorKind::typeMismatch:
      return "typeMismatch";
    case DecodingErrorKind::dataCorrupted:
      return "dataCorrupted";
  }
  return "dataCorrupted";
}

std::optional<DecodingErrorKind> decodingErrorKindFromString(std::string_view text) {
  // Searching through `toString` keeps both directions in step; the match is exact, letter case
  // included.
  for (auto kind : {DecodingErrorKind::keyNotFound, DecodingErrorKind::valueNotFound,
                    DecodingErrorKind::typeMismatch, DecodingErrorKind::dataCorrupted}) {
    if (toString(kind) == text) return kind;
  }
  return std::nullopt;
}

std::string DecodingError::description() const {
  std::string out(toString(kind));
  // An empty path drops the " at " part: {"zones", "Index 0"} gives "keyNotFound at zones.Index 0:
  // ...", a top-level error "typeMismatch: ...".
  if (!codingPath.empty()) {
    out += " at ";
    for (std::size_t i = 0; i < codingPath.size(); ++i) {
      if (i > 0) out += '.';
      out += codingPath[i];
    }
  }
  out += ": ";
  out += message;
  return out;
}

}  // namespace zanthe::json
