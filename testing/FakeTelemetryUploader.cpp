#include "testing/FakeTelemetryUploader.hpp"

#include <chrono>
#include <stdexcept>
#include <utility>

namespace zanthe {

Promise<TelemetryReply> FakeTelemetryUploader::sendTelemetryEnvelope(
    const EventEnvelope& envelope) {
  auto written = envelope.encode();
  if (!written) return Promise<TelemetryReply>::rejected(written.error());
  auto [promise, resolver] = Promise<TelemetryReply>::pending();
  UploadOutcome outcome;
  {
    std::lock_guard lock(mutex_);
    eventCount_ += written->at("events").size();
    envelopes_.push_back(std::move(*written));
    outcome = next_ < script_.size() ? script_[next_++] : default_;
    if (outcome.kind == UploadOutcome::Kind::hold) held_.push_back(resolver);
  }
  arrived_.notify_all();
  switch (outcome.kind) {
    case UploadOutcome::Kind::reply:
      resolver.fulfill(outcome.reply);
      break;
    case UploadOutcome::Kind::transportFailure:
      resolver.reject(std::runtime_error("The network connection was lost."));
      break;
    case UploadOutcome::Kind::hold:
      break;
  }
  return promise;
}

void FakeTelemetryUploader::script(std::vector<UploadOutcome> outcomes) {
  std::lock_guard lock(mutex_);
  script_.insert(script_.end(), outcomes.begin(), outcomes.end());
}

void FakeTelemetryUploader::setDefault(UploadOutcome outcome) {
  std::lock_guard lock(mutex_);
  default_ = outcome;
}

std::vector<json::Value> FakeTelemetryUploader::envelopes() const {
  std::lock_guard lock(mutex_);
  return envelopes_;
}

std::vector<json::Value> FakeTelemetryUploader::events() const {
  std::vector<json::Value> all;
  for (const auto& envelope : envelopes()) {
    for (const auto& event : envelope.at("events")) all.push_back(event);
  }
  return all;
}

bool FakeTelemetryUploader::waitForEnvelopes(std::size_t count, double seconds) const {
  std::unique_lock lock(mutex_);
  return arrived_.wait_for(lock, std::chrono::duration<double>(seconds),
                           [&] { return envelopes_.size() >= count; });
}

bool FakeTelemetryUploader::waitForEvents(std::size_t count, double seconds) const {
  std::unique_lock lock(mutex_);
  return arrived_.wait_for(lock, std::chrono::duration<double>(seconds),
                           [&] { return eventCount_ >= count; });
}

std::size_t FakeTelemetryUploader::releaseHeld(TelemetryReply reply) {
  std::vector<Resolver<TelemetryReply>> held;
  {
    std::lock_guard lock(mutex_);
    held.swap(held_);
  }
  for (const auto& resolver : held) resolver.fulfill(reply);
  return held.size();
}

}  // namespace zanthe
