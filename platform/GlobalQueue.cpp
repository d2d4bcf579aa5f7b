#include "platform/GlobalQueue.hpp"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "platform/internal/CurrentExecutor.hpp"

namespace zanthe {
namespace {

// Beyond this many threads, blocks wait for a free one.
constexpr int kMaxThreads = 64;
constexpr auto kIdleExit = std::chrono::seconds(5);

class GlobalPool final : public Executor {
 public:
  explicit GlobalPool(std::string label) : label_(std::move(label)) {}

  void async(Task task) override {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    // Idle threads may not have picked up earlier blocks yet: count those blocks against them.
    if (static_cast<int>(tasks_.size()) > idle_ && threads_ < kMaxThreads) {
      ++threads_;
      std::thread([this] { work(); }).detach();
    } else {
      available_.notify_one();
    }
  }

  void sync(Task task) override {
    internal::CurrentScope scope(this);
    task();
  }

  bool isCurrent() const override { return internal::isCurrentOn(this); }
  const std::string& label() const override { return label_; }

 private:
  void work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (tasks_.empty()) {
        ++idle_;
        const bool woke = available_.wait_for(lock, kIdleExit, [&] { return !tasks_.empty(); });
        --idle_;
        if (!woke) {
          --threads_;
          return;
        }
      }
      Task task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      {
        internal::CurrentScope scope(this);
        internal::runGuarded(task, label_);
        task = nullptr;
      }
      lock.lock();
    }
  }

  const std::string label_;
  std::mutex mutex_;
  std::condition_variable available_;
  std::deque<Task> tasks_;
  int threads_ = 0;
  int idle_ = 0;
};

}  // namespace

std::string_view toString(QualityOfService qos) {
  switch (qos) {
    case QualityOfService::userInteractive:
      return "userInteractive";
    case QualityOfService::userInitiated:
      return "userInitiated";
    case QualityOfService::defaultQos:
      return "default";
    case QualityOfService::utility:
      return "utility";
    case QualityOfService::background:
      return "background";
  }
  return "default";
}

std::shared_ptr<Executor> globalQueue(QualityOfService qos) {
  // Never destroyed: detached pool threads may still be finishing blocks at process exit.
  static auto* const pools = new std::shared_ptr<Executor>[5] {
    std::make_shared<GlobalPool>("global.userInteractive"),
        std::make_shared<GlobalPool>("global.userInitiated"),
        std::make_shared<GlobalPool>("global.default"),
        std::make_shared<GlobalPool>("global.utility"),
        std::make_shared<GlobalPool>("global.background"),
  };
  const auto index = static_cast<int>(qos);
  return pools[index >= 0 && index < 5 ? index : 2];
}

}  // namespace zanthe
