// UnitResponse: the answer of the event API when nothing in its body matters. Any JSON document
// decodes into it; the response mapping also takes every 2xx answer as a UnitResponse, whatever
// its body, because the delivery succeeded and re-posting it would create a duplicate.
//
//   auto unit = json::decode<UnitResponse>("{}");
#pragma once

#include "platform/Json.hpp"

namespace zanthe {

struct UnitResponse {
  static UnitResponse decode(const json::Decoder&) { return UnitResponse(); }
  bool operator==(const UnitResponse&) const = default;
};

}  // namespace zanthe
