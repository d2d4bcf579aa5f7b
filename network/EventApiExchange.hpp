// The rule by which one exchange with the event API ends: in a response (which ends the delivery)
// or a failure (which the retry strategy may try again). The first rule that applies wins:
//
//   1. a transport error                      failure with that error
//   2. no HTTP response                       failure unexpectedResponse
//   3. 204 with an empty or absent body       response void
//   -  T = UnitResponse and any other 2xx     response decodable(UnitResponse()), whatever the body
//   4. 204 with a body                        failure unexpectedData
//   5. 2xx without a body                     failure noData
//   6. 2xx with a body                        decodable(body as T), or the decoding failure
//   7. 429                                    failure tooManyRequests; 408: failure
//   restResponse(408)
//   8. other 400-499                          response fatalError(restResponse(status))
//   9. any other status                       failure restResponse(status)
//
//   auto outcome = mapEventApiExchange<UnitResponse>(exchange);  // value or exception_ptr
#pragma once

#include <exception>
#include <expected>
#include <type_traits>

#include "network/ApiError.hpp"
#include "network/HttpSession.hpp"
#include "network/UnitResponse.hpp"
#include "network/VeltrixResponse.hpp"
#include "platform/Json.hpp"

namespace zanthe {

template <class T>
using EventApiOutcome = std::expected<VeltrixResponse<T>, std::exception_ptr>;

template <class T>
EventApiOutcome<T> mapEventApiExchange(const HttpExchange& exchange) {
  const auto failure = [](auto error) {
    return EventApiOutcome<T>(std::unexpect, std::make_exception_ptr(std::move(error)));
  };
  if (exchange.error) return failure(ErrorException(*exchange.error));
  if (!exchange.response) return failure(ApiError::unexpectedResponse());
  const int status = exchange.response->statusCode;
  const bool hasBody = exchange.body && !exchange.body->empty();
  if (status == 204 && !hasBody) return VeltrixResponse<T>::empty();
  if constexpr (std::is_same_v<T, UnitResponse>) {
    if (status >= 200 && status <= 299) return VeltrixResponse<T>::decodable(UnitResponse());
  }
  if (status == 204) return failure(ApiError::unexpectedData());
  if (status >= 200 && status <= 299) {
    if (!exchange.body) return failure(ApiError::noData());
    auto decoded = json::decode<T>(*exchange.body);
    if (!decoded) return failure(json::DecodingException(std::move(decoded.error())));
    return VeltrixResponse<T>::decodable(std::move(*decoded));
  }
  if (status == 429) return failure(ApiError::tooManyRequests());
  // A request time-out says nothing about the record: try again like a 429.
  if (status == 408) return failure(ApiError::restResponse(status));
  if (status >= 400 && status <= 499) {
    return VeltrixResponse<T>::fatal(ApiError::restResponse(status));
  }
  return failure(ApiError::restResponse(status));
}

}  // namespace zanthe
