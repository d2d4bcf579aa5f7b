#include "testing/FakeNetworkReachability.hpp"

#include <algorithm>

namespace zanthe {

class FakeNetwork::Monitor final : public NetworkReachability,
                                   public std::enable_shared_from_this<Monitor> {
 public:
  explicit Monitor(std::shared_ptr<FakeNetwork> network) : network_(std::move(network)) {}

  ReachabilityConnection connection() const override { return network_->connection(); }

  void setWhenReachable(std::function<void()> callback) override {
    std::lock_guard lock(mutex_);
    callback_ = std::move(callback);
  }

  std::expected<void, Error> startNotifier() override {
    std::function<void()> hook;
    bool report = false;
    {
      std::lock_guard lock(network_->mutex_);
      if (network_->startFails_) {
        return std::unexpected(Error{"FakeNetwork", 2, "The notifier cannot start."});
      }
      network_->started_.push_back(weak_from_this());
      hook = network_->onStart_;
      report = network_->reportsOnStart_;
    }
    if (hook) hook();
    if (report && connection() != ReachabilityConnection::none) fire();
    return {};
  }

  void stopNotifier() override {
    std::lock_guard lock(network_->mutex_);
    std::erase_if(network_->started_, [this](const std::weak_ptr<Monitor>& m) {
      auto locked = m.lock();
      return !locked || locked.get() == this;
    });
  }

  void fire() {
    std::function<void()> callback;
    {
      std::lock_guard lock(mutex_);
      callback = callback_;
    }
    if (callback) callback();
  }

 private:
  const std::shared_ptr<FakeNetwork> network_;
  std::mutex mutex_;  // guards callback_
  std::function<void()> callback_;
};

std::shared_ptr<FakeNetwork> FakeNetwork::create(ReachabilityConnection connection) {
  std::shared_ptr<FakeNetwork> network(new FakeNetwork());
  network->connection_ = connection;
  return network;
}

ReachabilityConnection FakeNetwork::connection() const {
  std::lock_guard lock(mutex_);
  return connection_;
}

void FakeNetwork::setConnectionSilently(ReachabilityConnection connection) {
  std::lock_guard lock(mutex_);
  connection_ = connection;
}

void FakeNetwork::setConnection(ReachabilityConnection connection) {
  std::vector<std::shared_ptr<Monitor>> notify;
  {
    std::lock_guard lock(mutex_);
    connection_ = connection;
    if (connection == ReachabilityConnection::none) return;
    for (auto& weak : started_) {
      if (auto monitor = weak.lock()) notify.push_back(std::move(monitor));
    }
  }
  for (auto& monitor : notify) monitor->fire();
}

void FakeNetwork::setCreationFails(bool fails) {
  std::lock_guard lock(mutex_);
  creationFails_ = fails;
}
void FakeNetwork::setStartFails(bool fails) {
  std::lock_guard lock(mutex_);
  startFails_ = fails;
}
void FakeNetwork::setReportsOnStart(bool reports) {
  std::lock_guard lock(mutex_);
  reportsOnStart_ = reports;
}
void FakeNetwork::setOnStart(std::function<void()> hook) {
  std::lock_guard lock(mutex_);
  onStart_ = std::move(hook);
}

NetworkReachabilityFactory FakeNetwork::factory() {
  return
      [self = shared_from_this()]() -> std::expected<std::shared_ptr<NetworkReachability>, Error> {
        std::lock_guard lock(self->mutex_);
        if (self->creationFails_) {
          return std::unexpected(Error{"FakeNetwork", 1, "No monitor can be created."});
        }
        ++self->created_;
        return std::make_shared<Monitor>(self);
      };
}

std::size_t FakeNetwork::createdCount() const {
  std::lock_guard lock(mutex_);
  return created_;
}

std::size_t FakeNetwork::startedCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(std::ranges::count_if(
      started_, [](const std::weak_ptr<Monitor>& m) { return !m.expired(); }));
}

}  // namespace zanthe
