// ApiError: how an exchange with the event API can fail. It is an exception type, so it travels
// in promise rejections as it is, and its `what()` is its description.
//
//   ApiError e = ApiError::restResponse(404);  e.description();  // "VeltrixApiError.restResponse:
//   404"
//
// `unexpectedBehaviour` wraps any error (another ApiError included): the final error of a
// delivery whose last attempt failed. The wrapped error is kept as the exception it was.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace zanthe {

enum class ApiErrorKind {
  restResponse,
  unexpectedBehaviour,
  noData,
  unexpectedData,
  unexpectedResponse,
  tooManyRequests
};

std::string_view toString(ApiErrorKind kind);
std::optional<ApiErrorKind> apiErrorKindFromString(std::string_view text);

class ApiError final : public std::exception {
 public:
  static ApiError restResponse(int statusCode);
  static ApiError unexpectedBehaviour(std::exception_ptr error);
  static ApiError noData() { return ApiError(ApiErrorKind::noData); }
  static ApiError unexpectedData() { return ApiError(ApiErrorKind::unexpectedData); }
  static ApiError unexpectedResponse() { return ApiError(ApiErrorKind::unexpectedResponse); }
  static ApiError tooManyRequests() { return ApiError(ApiErrorKind::tooManyRequests); }

  ApiErrorKind kind() const { return kind_; }
  // The status of restResponse; 0 otherwise.
  int statusCode() const { return statusCode_; }
  // The error wrapped by unexpectedBehaviour; null otherwise.
  const std::exception_ptr& wrapped() const { return wrapped_; }

  const std::string& description() const { return description_; }
  const char* what() const noexcept override { return description_.c_str(); }

  // Same kind, status and description (wrapped errors compare by their text).
  bool operator==(const ApiError& other) const {
    return kind_ == other.kind_ && statusCode_ == other.statusCode_ &&
           description_ == other.description_;
  }

  // The textual form of any error carried by a promise.
  static std::string describe(const std::exception_ptr& error);

 private:
  explicit ApiError(ApiErrorKind kind);

  ApiErrorKind kind_;
  int statusCode_ = 0;
  std::exception_ptr wrapped_;
  std::string description_;
};

}  // namespace zanthe
