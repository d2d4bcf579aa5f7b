// TestEnvelope: a plain Envelope for tests of the event API client: fixed chain id, notification
// type and body; its description names the chain and retry count.
//
//   auto envelope = TestEnvelope::make("chain-1", "checkIn", 0, R"({"a":1})");
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "network/Envelope.hpp"

namespace zanthe {

class TestEnvelope final : public Envelope {
 public:
  // No body: jsonBody() fails as an encoding error would.
  static std::shared_ptr<const TestEnvelope> make(std::string chainId, std::string type,
                                                  std::int16_t retryCount,
                                                  std::optional<std::string> body = "{}");

  std::string triggerChainId() const override { return chainId_; }
  std::string notificationType() const override { return type_; }
  std::int16_t retryCount() const override { return retryCount_; }
  std::shared_ptr<const Envelope> newAttempt(std::int16_t attempt) const override {
    return make(chainId_, type_, attempt, body_);
  }
  std::expected<std::string, Error> jsonBody() const override;
  std::string description() const override {
    return "TestEnvelope(" + chainId_ + ", " + type_ + ", " + std::to_string(retryCount_) + ")";
  }

 private:
  TestEnvelope() = default;
  std::string chainId_;
  std::string type_;
  std::int16_t retryCount_ = 0;
  std::optional<std::string> body_;
};

}  // namespace zanthe
