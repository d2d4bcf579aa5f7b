// HttpClientError: the client's own error kinds. `noData`: a success came without a body;
// `unexpectedData`: a body the caller cannot use.
//
//   Error e = toError(HttpClientError::noData);  // domain "HttpClientError"
#pragma once

#include <optional>
#include <string_view>

#include "platform/Error.hpp"

namespace zanthe {

enum class HttpClientError { noData, unexpectedData };

std::string_view toString(HttpClientError error);
std::optional<HttpClientError> httpClientErrorFromString(std::string_view text);

inline constexpr const char* kHttpClientErrorDomain = "HttpClientError";

// Code: the case's position (0, 1); description: its name.
Error toError(HttpClientError error);

}  // namespace zanthe
