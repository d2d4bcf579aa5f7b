// Envelope: a record the event API client posts and retries: a trigger-event notification. It
// names its trigger chain and notification type (together the key of a delivery), carries the
// attempt number it was made for, and gives its JSON body.
//
//   auto copy = envelope->newAttempt(3);                       // same content, retry count 3
//   std::expected<HttpRequest, Error> request = copy->request(endpoint);
//
// Implementations are immutable once made, so the steps of a delivery share them across threads.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "network/HttpRequest.hpp"
#include "platform/Error.hpp"
#include "platform/Url.hpp"

namespace zanthe {

class Envelope {
 public:
  static constexpr double kRequestTimeoutSeconds = 60.0;

  virtual ~Envelope() = default;

  virtual std::string triggerChainId() const = 0;
  virtual std::string notificationType() const = 0;
  // The attempt number the envelope was made for.
  virtual std::int16_t retryCount() const = 0;
  // The same content with `retryCount` = attempt.
  virtual std::shared_ptr<const Envelope> newAttempt(std::int16_t attempt) const = 0;
  // The JSON document posted, or the encoding error.
  virtual std::expected<std::string, Error> jsonBody() const = 0;
  // Text written after the tags of the event API log lines.
  virtual std::string description() const = 0;

  // A POST of `jsonBody()` to `endpoint` with "Content-Type" "application/json" and a time-out of
  // 60 s, or the encoding error.
  std::expected<HttpRequest, Error> request(const Url& endpoint) const;
};

}  // namespace zanthe
