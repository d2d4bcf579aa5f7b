#include "network/HttpClientError.hpp"

#include <string>

namespace zanthe {

std::string_view toString(HttpClientError error) {
  switch (error) {
    case HttpClientError::noData:
      return "noData";
    case HttpClientError::unexpectedData:
      return "unexpectedData";
  }
  return "noData";
}

std::optional<HttpClientError> httpClientErrorFromString(std::string_view text) {
  for (auto error : {HttpClientError::noData, HttpClientError::unexpectedData}) {
    if (toString(error) == text) return error;
  }
  return std::nullopt;
}

Error toError(HttpClientError error) {
  return Error{kHttpClientErrorDomain, static_cast<int>(error), std::string(toString(error))};
}

}  // namespace zanthe
