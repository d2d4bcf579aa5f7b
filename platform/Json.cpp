#include "platform/Json.hpp"

namespace zanthe::json {
namespace {

// Nesting depth of the text's arrays and objects, counted outside strings. Done before parsing
// so that hostile input cannot make the parser build a deeply recursive value.
bool nestingWithinLimit(std::string_view text) {
  std::size_t depth = 0;
  bool inString = false;
  bool escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        if (++depth > kMaxNestingDepth) return false;
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return true;
}

DecodingError corrupted(std::string message) {
  return DecodingError{DecodingErrorKind::dataCorrupted, {}, std::move(message)};
}

}  // namespace

std::expected<Value, DecodingError> parse(std::string_view text) {
  if (!nestingWithinLimit(text)) {
    return std::unexpected(corrupted("The given data was not valid JSON: nesting deeper than " +
                                     std::to_string(kMaxNestingDepth) + " levels."));
  }
  try {
    return Value::parse(text);
  } catch (const Value::exception& e) {
    return std::unexpected(
        corrupted(std::string("The given data was not valid JSON: ") + e.what()));
  }
}

std::string encodeText(const Value& value) {
  return value.dump(-1, ' ', false, Value::error_handler_t::replace);
}

}  // namespace zanthe::json
