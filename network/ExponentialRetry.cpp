#include "network/ExponentialRetry.hpp"

namespace zanthe {

Promise<void> observeReachability(const std::shared_ptr<NetworkReachability>& monitor) {
  if (monitor->connection() != ReachabilityConnection::none) return Promise<void>::fulfilled();
  auto [reached, resolver] = Promise<void>::pending();
  std::weak_ptr<NetworkReachability> weak = monitor;
  monitor->setWhenReachable([weak, resolver] {
    if (auto self = weak.lock()) self->stopNotifier();
    resolver.fulfill();
  });
  if (auto started = monitor->startNotifier(); !started) {
    monitor->setWhenReachable(nullptr);
    return Promise<void>::rejected(started.error());
  }
  if (monitor->connection() != ReachabilityConnection::none) {
    monitor->stopNotifier();
    resolver.fulfill();
  }
  return reached.finally([monitor] {}, nullptr);
}

}  // namespace zanthe
