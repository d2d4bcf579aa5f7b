#include "platform/Timer.hpp"

#include <thread>

#include "platform/Clock.hpp"
#include "platform/internal/TimerQueue.hpp"

namespace zanthe {
namespace {

class SystemTimerService final : public TimerService {
 public:
  SystemTimerService()
      : timers_(internal::TimerQueue::create([] { return Clock::system().uptime(); })) {
    std::thread([timers = timers_] { timers->serve(); }).detach();
  }

  std::unique_ptr<TimerHandle> schedule(double delay, std::optional<double> repeat,
                                        std::shared_ptr<Executor> target, Task block) override {
    return timers_->schedule(delay, repeat, std::move(target), std::move(block));
  }

 private:
  std::shared_ptr<internal::TimerQueue> timers_;
};

}  // namespace

TimerService& TimerService::system() {
  // Never destroyed: its thread serves timers until the process ends.
  static auto* const service = new SystemTimerService();
  return *service;
}

}  // namespace zanthe
