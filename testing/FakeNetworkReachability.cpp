#include "testing/FakeNetworkReachability.hpp"

#include <algorithm>

namespace zanthe {

class FakeNetwork::Monitor final : public NetworkReachability,
                                   public std::enable_shared_from_this<Monitor> {
 public:
  explicit Monitor(std::shared_ptr<FakeNetwork> network) : network_(std::move(network)) {}

  ~Monitor() override { forget(); }

  ReachabilityConnection connection() const override { return network_->connection(); }

  void setWhenReachable(std::function<void()> callback) override {
    std::lock_guard lock(mutex_);
    reachable_ = std::move(callback);
  }

  void setWhenUnreachable(std::function<void()> callback) override {
    std::lock_guard lock(mutex_);
    unreachable_ = std::move(callback);
  }

  std::expected<void, Error> startNotifier() override {
    std::function<void()> hook;
    bool report = false;
    {
      std::lock_guard lock(network_->mutex_);
      if (network_->startFails_) {
        return std::unexpected(Error{"FakeNetwork", 2, "The notifier cannot start."});
      }
      network_->started_.push_back(this);
      hook = network_->onStart_;
      report = network_->reportsOnStart_;
    }
    if (hook) hook();
    if (report) fire(connection() != ReachabilityConnection::none);
    return {};
  }

  void stopNotifier() override { forget(); }

  void fire(bool reachable) {
    std::function<void()> callback;
    {
      std::lock_guard lock(mutex_);
      callback = reachable ? reachable_ : unreachable_;
    }
    if (callback) callback();
  }

 private:
  void forget() {
    std::lock_guard lock(network_->mutex_);
    std::erase(network_->started_, this);
  }

  const std::shared_ptr<FakeNetwork> network_;
  std::mutex mutex_;  // guards the callbacks
  std::function<void()> reachable_;
  std::function<void()> unreachable_;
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
    // A monitor in the list is alive or waiting in its destructor for this lock.
    for (Monitor* started : started_) {
      if (auto monitor = started->weak_from_this().lock()) notify.push_back(std::move(monitor));
    }
  }
  for (auto& monitor : notify) monitor->fire(connection != ReachabilityConnection::none);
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
      [self = shared_from_this()](
          std::string_view hostName) -> std::expected<std::shared_ptr<NetworkReachability>, Error> {
        if (!hostName.empty() && !NetworkReachability::isHostName(hostName)) {
          return std::unexpected(Error{"FakeNetwork", 4, "No host name to watch."});
        }
        std::lock_guard lock(self->mutex_);
        if (self->creationFails_) {
          return std::unexpected(Error{"FakeNetwork", 1, "No monitor can be created."});
        }
        auto monitor = std::make_shared<Monitor>(self);
        self->hosts_.emplace_back(hostName);
        self->made_.push_back(monitor);
        return monitor;
      };
}

std::size_t FakeNetwork::createdCount() const {
  std::lock_guard lock(mutex_);
  return made_.size();
}

std::size_t FakeNetwork::startedCount() const {
  std::lock_guard lock(mutex_);
  return started_.size();
}

std::vector<std::string> FakeNetwork::hosts() const {
  std::lock_guard lock(mutex_);
  return hosts_;
}

bool FakeNetwork::isStarted(std::size_t index) const {
  std::shared_ptr<Monitor> monitor;  // released after the lock: its destructor takes it
  std::lock_guard lock(mutex_);
  if (index >= made_.size()) return false;
  monitor = made_[index].lock();
  return monitor && std::ranges::find(started_, monitor.get()) != started_.end();
}

bool FakeNetwork::isReleased(std::size_t index) const {
  std::lock_guard lock(mutex_);
  return index < made_.size() && made_[index].expired();
}

}  // namespace zanthe
