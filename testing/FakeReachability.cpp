#include "testing/FakeReachability.hpp"

#include <utility>

namespace zanthe {

bool FakeReachabilityRecord::started() const {
  std::lock_guard lock(mutex_);
  return started_;
}

bool FakeReachabilityRecord::released() const {
  std::lock_guard lock(mutex_);
  return released_;
}

void FakeReachabilityRecord::becomeReachable() {
  Reachability::Callback callback;
  {
    std::lock_guard lock(mutex_);
    if (!started_ || released_) return;
    callback = reachable_;
  }
  if (callback) callback();
}

void FakeReachabilityRecord::becomeUnreachable() {
  Reachability::Callback callback;
  {
    std::lock_guard lock(mutex_);
    if (!started_ || released_) return;
    callback = unreachable_;
  }
  if (callback) callback();
}

FakeReachability::~FakeReachability() {
  std::lock_guard lock(record_->mutex_);
  record_->released_ = true;
  record_->started_ = false;
}

void FakeReachability::setReachable(Callback callback) {
  std::lock_guard lock(record_->mutex_);
  record_->reachable_ = std::move(callback);
}

void FakeReachability::setUnreachable(Callback callback) {
  std::lock_guard lock(record_->mutex_);
  record_->unreachable_ = std::move(callback);
}

bool FakeReachability::start() {
  std::lock_guard lock(record_->mutex_);
  record_->started_ = startSucceeds_;
  return startSucceeds_;
}

void FakeReachability::stop() {
  std::lock_guard lock(record_->mutex_);
  record_->started_ = false;
}

Reachability::Factory FakeReachabilityFactory::factory() {
  return [weak = weak_from_this()](std::string_view host) -> std::unique_ptr<Reachability> {
    auto self = weak.lock();
    return self ? self->make(host) : nullptr;
  };
}

void FakeReachabilityFactory::setStartSucceeds(bool succeeds) {
  std::lock_guard lock(mutex_);
  startSucceeds_ = succeeds;
}

std::vector<std::shared_ptr<FakeReachabilityRecord>> FakeReachabilityFactory::monitors() const {
  std::lock_guard lock(mutex_);
  return monitors_;
}

std::shared_ptr<FakeReachabilityRecord> FakeReachabilityFactory::latest() const {
  std::lock_guard lock(mutex_);
  return monitors_.empty() ? nullptr : monitors_.back();
}

std::unique_ptr<Reachability> FakeReachabilityFactory::make(std::string_view host) {
  if (!Reachability::isHostName(host)) return nullptr;
  auto record = std::make_shared<FakeReachabilityRecord>(std::string(host));
  std::lock_guard lock(mutex_);
  monitors_.push_back(record);
  return std::make_unique<FakeReachability>(record, startSucceeds_);
}

}  // namespace zanthe
