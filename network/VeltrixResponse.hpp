// VeltrixResponse<T>: an answer of the event API that ends a delivery: a decoded 2xx body
// (`decodable`), a refusal that must not be retried (`fatalError`, a 4xx other than 408 and 429),
// or a 204 without a body (`void`). A closed set held as a std::variant.
//
//   auto r = VeltrixResponse<UnitResponse>::decodable(UnitResponse());
//   if (const ApiError* e = r.fatalError()) ...;
#pragma once

#include <string>
#include <utility>
#include <variant>

#include "network/ApiError.hpp"

namespace zanthe {

template <class T>
class VeltrixResponse {
 public:
  struct Void {
    bool operator==(const Void&) const = default;
  };

  static VeltrixResponse decodable(T value) { return VeltrixResponse(std::move(value)); }
  static VeltrixResponse fatal(ApiError error) { return VeltrixResponse(std::move(error)); }
  static VeltrixResponse empty() { return VeltrixResponse(Void{}); }

  const T* decoded() const { return std::get_if<T>(&value_); }
  const ApiError* fatalError() const { return std::get_if<ApiError>(&value_); }
  bool isVoid() const { return std::holds_alternative<Void>(value_); }

  std::string description() const {
    if (fatalError()) return "fatalError(" + fatalError()->description() + ")";
    if (isVoid()) return "void";
    return "decodable";
  }

  bool operator==(const VeltrixResponse&) const = default;

 private:
  explicit VeltrixResponse(std::variant<T, ApiError, Void> value) : value_(std::move(value)) {}

  std::variant<T, ApiError, Void> value_;
};

}  // namespace zanthe
