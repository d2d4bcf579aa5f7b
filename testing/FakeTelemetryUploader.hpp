// FakeTelemetryUploader: a TelemetryUploader that records every envelope it is given (as the JSON
// that would be posted) and answers from a script: a reply with or without "status", no answer
// at all (a transport failure), or an answer held back until the test releases it.
//
//   auto uploader = std::make_shared<FakeTelemetryUploader>();
//   uploader->script({UploadOutcome::status(503), UploadOutcome::ok()});
//   ... flush ...;  EXPECT_EQ(uploader->envelopes().size(), 2u);
//
// Scripted outcomes are used in order; once they are used up, every upload gets the default
// (200 with "status": "ok"). Thread-safe: one mutex guards everything; promises are settled
// outside it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Json.hpp"
#include "platform/Promise.hpp"
#include "telemetry/TelemetryUploader.hpp"

namespace zanthe {

struct UploadOutcome {
  enum class Kind { reply, transportFailure, hold };

  Kind kind = Kind::reply;
  TelemetryReply reply{200, "ok"};

  // 2xx with "status".
  static UploadOutcome ok(std::string status = "ok") { return {Kind::reply, {200, status}}; }
  // Any status without "status" in the body.
  static UploadOutcome status(int statusCode) { return {Kind::reply, {statusCode, std::nullopt}}; }
  static UploadOutcome transportFailure() { return {Kind::transportFailure, {}}; }
  static UploadOutcome hold() { return {Kind::hold, {}}; }
};

class FakeTelemetryUploader final : public TelemetryUploader {
 public:
  Promise<TelemetryReply> sendTelemetryEnvelope(const EventEnvelope& envelope) override;

  void script(std::vector<UploadOutcome> outcomes);
  void setDefault(UploadOutcome outcome);

  // Every envelope received, in order, as written JSON.
  std::vector<json::Value> envelopes() const;
  // The "events" arrays of all envelopes, concatenated.
  std::vector<json::Value> events() const;
  // Wait until at least `count` envelopes (events) arrived; false when `seconds` passed first.
  bool waitForEnvelopes(std::size_t count, double seconds) const;
  bool waitForEvents(std::size_t count, double seconds) const;
  // Settles every held upload with `reply`; returns how many there were.
  std::size_t releaseHeld(TelemetryReply reply = {200, "ok"});

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  std::vector<UploadOutcome> script_;
  std::size_t next_ = 0;
  UploadOutcome default_ = UploadOutcome::ok();
  std::vector<json::Value> envelopes_;
  std::size_t eventCount_ = 0;
  std::vector<Resolver<TelemetryReply>> held_;
};

}  // namespace zanthe
