#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/scheduling/Collator.hpp"
#include "core/scheduling/DefaultScheduler.hpp"
#include "platform/GlobalQueue.hpp"
#include "testing/FakeBattery.hpp"
#include "testing/ImmediateExecutor.hpp"
#include "testing/ManualTimerService.hpp"

namespace zanthe {
namespace {

// Answers on another thread; every third batch fails. Keeps what was delivered.
class AsyncDelegate final : public CollatorDelegate<int> {
 public:
  void collatorShouldFlush(const std::vector<int>& objects, Completion completion) override {
    const bool ok = calls_.fetch_add(1) % 3 != 2;
    if (ok) {
      std::lock_guard lock(mutex_);
      delivered_.insert(delivered_.end(), objects.begin(), objects.end());
    }
    globalQueue()->async([completion = std::move(completion), ok] { completion(ok); });
  }
  void collatorDidFlushObjects(bool) override {}

  std::vector<int> delivered() const {
    std::lock_guard lock(mutex_);
    return delivered_;
  }

 private:
  std::atomic<int> calls_{0};
  mutable std::mutex mutex_;  // guards delivered_
  std::vector<int> delivered_;
};

// Producers push and drain at once while batches are answered on other threads: every object is
// delivered exactly once.
TEST(CollatorConcurrencyTest, EveryObjectIsDeliveredOnce) {
  CollatorEnvironment environment = CollatorEnvironment::system();
  environment.applicationState = [] { return SDKApplicationState::foreground; };
  environment.battery = std::make_shared<FakeBattery>();
  auto collator = Collator<int>::create("normal", environment);
  collator->setTimeout(0);
  collator->setBatchSize(7);
  auto delegate = std::make_shared<AsyncDelegate>();
  collator->setDelegate(delegate);

  constexpr int kProducers = 4;
  constexpr int kPerProducer = 500;
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&, p] {
      for (int i = 0; i < kPerProducer; ++i) {
        collator->push(p * kPerProducer + i);
        if (i % 50 == 0) collator->flushAll();
      }
    });
  }
  for (auto& t : producers) t.join();

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while ((collator->count() > 0 || collator->isFlushing()) &&
         std::chrono::steady_clock::now() < deadline) {
    collator->flushAll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  EXPECT_EQ(collator->count(), 0);
  auto delivered = delegate->delivered();
  std::sort(delivered.begin(), delivered.end());
  std::vector<int> expected(kProducers * kPerProducer);
  for (int i = 0; i < kProducers * kPerProducer; ++i) expected[static_cast<std::size_t>(i)] = i;
  EXPECT_EQ(delivered, expected);
}

// Timeouts changed from several threads at once: the one timer left runs with the interval that
// `timeout` reports.
TEST(CollatorConcurrencyTest, TheTimerFollowsTheLastTimeout) {
  ManualTimerService timers;
  auto immediate = std::make_shared<ImmediateExecutor>();
  CollatorEnvironment environment = CollatorEnvironment::system();
  environment.clock = &timers.clock();
  environment.scheduler =
      std::make_shared<DefaultScheduler>(DispatchTimerContext{&timers, immediate, immediate});
  auto collator = Collator<int>::create("normal", environment);

  std::vector<std::thread> setters;
  for (int t = 0; t < 4; ++t) {
    setters.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) collator->setTimeout(10.0 + t + (i % 3));
    });
  }
  for (auto& t : setters) t.join();

  EXPECT_EQ(timers.armedCount(), 1u);
  EXPECT_EQ(timers.nextFireIn(), collator->timeout());
}

}  // namespace
}  // namespace zanthe
