#include "network/Envelope.hpp"

namespace zanthe {

std::expected<HttpRequest, Error> Envelope::request(const Url& endpoint) const {
  auto body = jsonBody();
  if (!body) return std::unexpected(std::move(body.error()));
  HttpRequest request{endpoint, "POST"};
  request.setHeader("Content-Type", "application/json");
  request.body = std::move(*body);
  request.timeoutSeconds = kRequestTimeoutSeconds;
  return request;
}

}  // namespace zanthe
