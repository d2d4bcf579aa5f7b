// DecodingError: why a JSON value could not be decoded, and where (the coding path).
//
//   auto zone = json::decode<Zone>(text);
//   if (!zone) log(zone.error().description());  // "keyNotFound at zones.Index 0: ..."
//
// The kinds are those of a strict platform decoder: a key that is absent (`keyNotFound`), a
// value that is null where one is required (`valueNotFound`), a value of the wrong JSON type
// (`typeMismatch`), and anything else that makes the data unusable (`dataCorrupted`: malformed
// text, too deep nesting, a number that does not fit the requested type, an invalid string form).
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zanthe::json {

enum class DecodingErrorKind { keyNotFound, valueNotFound, typeMismatch, dataCorrupted };

std::string_view toString(DecodingErrorKind kind);
std::optional<DecodingErrorKind> decodingErrorKindFromString(std::string_view text);

struct DecodingError {
  DecodingErrorKind kind = DecodingErrorKind::dataCorrupted;
  // Keys of the objects passed through, and "Index N" for array elements, outermost first.
  std::vector<std::string> codingPath;
  std::string message;

  // "<kind> at <path joined by '.'>: <message>", or "<kind>: <message>" at the top level.
  std::string description() const;

  bool operator==(const DecodingError&) const = default;
};

// Carries a DecodingError out of nested decoding functions; the entry points of json::decode
// catch it and return the error as a value.
class DecodingException : public std::exception {
 public:
  explicit DecodingException(DecodingError error)
      : error_(std::move(error)), what_(error_.description()) {}
  const DecodingError& error() const noexcept { return error_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  DecodingError error_;
  std::string what_;
};

}  // namespace zanthe::json
