#include "network/ApiError.hpp"

#include <array>

#include "platform/Error.hpp"

namespace zanthe {

namespace {

constexpr std::array kKinds = {
    ApiErrorKind::restResponse,   ApiErrorKind::unexpectedBehaviour, ApiErrorKind::noData,
    ApiErrorKind::unexpectedData, ApiErrorKind::unexpectedResponse,  ApiErrorKind::tooManyRequests};

constexpr const char* kPrefix = "VeltrixApiError.";

}  // namespace

std::string_view toString(ApiErrorKind kind) {
  switch (kind) {
    case ApiErrorKind::restResponse:
      return "restResponse";
    case ApiErrorKind::unexpectedBehaviour:
      return "unexpectedBehaviour";
    case ApiErrorKind::noData:
      return "noData";
    case ApiErrorKind::unexpectedData:
      return "unexpectedData";
    case ApiErrorKind::unexpectedResponse:
      return "unexpectedResponse";
    case ApiErrorKind::tooManyRequests:
      return "tooManyRequests";
  }
  return "unexpectedResponse";
}

std::optional<ApiErrorKind> apiErrorKindFromString(std::string_view text) {
  for (auto kind : kKinds) {
    if (toString(kind) == text) return kind;
  }
  return std::nullopt;
}

ApiError::ApiError(ApiErrorKind kind)
    : kind_(kind), description_(std::string(kPrefix) + std::string(toString(kind))) {}

ApiError ApiError::restResponse(int statusCode) {
  ApiError error(ApiErrorKind::restResponse);
  error.statusCode_ = statusCode;
  error.description_ += ": " + std::to_string(statusCode);
  return error;
}

ApiError ApiError::unexpectedBehaviour(std::exception_ptr error) {
  ApiError result(ApiErrorKind::unexpectedBehaviour);
  result.description_ += ": " + describe(error);
  result.wrapped_ = std::move(error);
  return result;
}

std::string ApiError::describe(const std::exception_ptr& error) {
  if (!error) return "unknown error";
  try {
    std::rethrow_exception(error);
  } catch (const ApiError& e) {
    return e.description();
  } catch (...) {
    return Error::from(error).localizedDescription;
  }
}

}  // namespace zanthe
