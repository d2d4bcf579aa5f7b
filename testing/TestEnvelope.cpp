#include "testing/TestEnvelope.hpp"

namespace zanthe {

std::shared_ptr<const TestEnvelope> TestEnvelope::make(std::string chainId, std::string type,
                                                       std::int16_t retryCount,
                                                       std::optional<std::string> body) {
  std::shared_ptr<TestEnvelope> envelope(new TestEnvelope());
  envelope->chainId_ = std::move(chainId);
  envelope->type_ = std::move(type);
  envelope->retryCount_ = retryCount;
  envelope->body_ = std::move(body);
  return envelope;
}

std::expected<std::string, Error> TestEnvelope::jsonBody() const {
  if (!body_) return std::unexpected(Error{"EncodingError", 1, "The envelope cannot be encoded."});
  return *body_;
}

}  // namespace zanthe
