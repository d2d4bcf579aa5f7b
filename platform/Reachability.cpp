#include "platform/Reachability.hpp"

#include <ifaddrs.h>
#include <net/if.h>

#include <mutex>
#include <optional>
#include <utility>

#include "platform/GlobalQueue.hpp"
#include "platform/MainQueue.hpp"
#include "platform/Timer.hpp"

namespace zanthe {
namespace {

bool anyNetworkInterfaceUp() {
  struct ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return false;
  bool up = false;
  for (const struct ifaddrs* entry = list; entry != nullptr && !up; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr) continue;
    const unsigned flags = entry->ifa_flags;
    up = (flags & IFF_UP) != 0 && (flags & IFF_RUNNING) != 0 && (flags & IFF_LOOPBACK) == 0;
  }
  ::freeifaddrs(list);
  return up;
}

class InterfaceReachability final : public Reachability {
 public:
  explicit InterfaceReachability(std::shared_ptr<Executor> queue)
      : state_(std::make_shared<State>()), queue_(std::move(queue)) {}

  ~InterfaceReachability() override { stop(); }

  void setReachable(Callback callback) override {
    std::lock_guard lock(state_->mutex);
    state_->reachable = std::move(callback);
  }
  void setUnreachable(Callback callback) override {
    std::lock_guard lock(state_->mutex);
    state_->unreachable = std::move(callback);
  }

  bool start() override {
    std::unique_ptr<TimerHandle> previous;
    // The poll itself runs on a global queue, so a callback queue nobody pumps does not collect
    // a task per poll; only changes are posted there.
    auto timer =
        TimerService::system().schedule(0.0, kPollInterval, globalQueue(QualityOfService::utility),
                                        [weak = std::weak_ptr<State>(state_), queue = queue_] {
                                          if (auto state = weak.lock()) state->check(queue);
                                        });
    std::lock_guard lock(state_->mutex);
    state_->stopped = false;
    state_->last.reset();
    previous = std::exchange(timer_, std::move(timer));
    return true;
  }

  void stop() override {
    std::unique_ptr<TimerHandle> timer;
    {
      std::lock_guard lock(state_->mutex);
      state_->stopped = true;
      timer = std::move(timer_);
    }
    timer.reset();  // cancels, outside the lock
  }

 private:
  struct State : std::enable_shared_from_this<State> {
    std::mutex mutex;  // guards every member below
    Callback reachable;
    Callback unreachable;
    std::optional<bool> last;
    bool stopped = true;

    void check(const std::shared_ptr<Executor>& queue) {
      const bool now = anyNetworkInterfaceUp();
      {
        std::lock_guard lock(mutex);
        if (stopped || last == now) return;
        last = now;
      }
      queue->async([weak = weak_from_this(), now] {
        auto state = weak.lock();
        if (!state) return;
        Callback callback;
        {
          std::lock_guard lock(state->mutex);
          if (state->stopped) return;
          callback = now ? state->reachable : state->unreachable;
        }
        if (callback) callback();
      });
    }
  };

  const std::shared_ptr<State> state_;
  const std::shared_ptr<Executor> queue_;
  std::unique_ptr<TimerHandle> timer_;  // guarded by state_->mutex
};

}  // namespace

bool Reachability::isHostName(std::string_view hostName) {
  if (hostName.empty() || hostName.size() > 253) return false;
  for (const char c : hostName) {
    if (c == '/' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\0') return false;
  }
  return true;
}

std::unique_ptr<Reachability> Reachability::forHostName(std::string_view hostName,
                                                        std::shared_ptr<Executor> callbackQueue) {
  if (!isHostName(hostName)) return nullptr;
  return std::make_unique<InterfaceReachability>(callbackQueue ? std::move(callbackQueue)
                                                               : MainQueue::shared());
}

}  // namespace zanthe
