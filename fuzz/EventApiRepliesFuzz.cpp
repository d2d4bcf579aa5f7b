// Replies of the event API and of the product API's telemetry upload, as an exchange ends in a
// response or a failure. The first two bytes give the status (100 to 599), the rest the body; a
// body of one byte 0xFF stands for no body. Property: every exchange maps to an outcome (nothing
// escapes), and a failure can be described for the log.
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.hpp"
#include "network/ApiError.hpp"
#include "network/EventApiExchange.hpp"
#include "network/TelemetryResponse.hpp"
#include "network/UnitResponse.hpp"

namespace {

template <class T>
void map(const zanthe::HttpExchange& exchange) {
  auto outcome = zanthe::mapEventApiExchange<T>(exchange);
  if (!outcome) {
    zanthe::fuzz::check(!zanthe::ApiError::describe(outcome.error()).empty(),
                        "a failure has a description");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zanthe;
  if (size < 2) return 0;
  HttpExchange exchange;
  exchange.response = HttpResponse{.statusCode = 100 + (data[0] << 8 | data[1]) % 500};
  const std::string body(reinterpret_cast<const char*>(data + 2), size - 2);
  if (body != "\xff") exchange.body = body;
  map<UnitResponse>(exchange);
  map<TelemetryResponse>(exchange);
  return 0;
}
