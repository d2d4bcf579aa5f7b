#include "platform/Signal.hpp"

#include "platform/SerialQueue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace zanthe {
namespace {

// Several threads fire while others subscribe, cancel and end owners. Checks that nothing
// crashes or races (under ThreadSanitizer), that a long-lived subscriber sees every value, and
// that no callback runs after its owner's destructor returned.
TEST(SignalConcurrencyTest, FireWhileSubscribingAndCancelling) {
  Signal<int> signal(true);
  SignalOwner steady;
  std::atomic<int> steadyCount{0};
  signal.subscribe(steady, [&](const int&) { steadyCount.fetch_add(1); });

  constexpr int kFirers = 4;
  constexpr int kFiresEach = 2000;
  std::atomic<bool> stop{false};
  std::atomic<int> lateCallbacks{0};

  std::vector<std::thread> churn;
  for (int t = 0; t < 3; ++t) {
    churn.emplace_back([&, t] {
      while (!stop.load()) {
        // `ended` is set right after the owner's destructor returns; a callback seeing it set
        // means the owner ended while its callback could still start.
        auto ended = std::make_shared<std::atomic<bool>>(false);
        {
          SignalOwner owner;
          auto& s = signal.subscribe(owner, [ended, &lateCallbacks](const int&) {
            if (ended->load()) lateCallbacks.fetch_add(1);
          });
          if (t == 0) s.cancel();
          if (t == 1)
            signal.subscribeOnce(owner, [](const int&) {}).filter([](const int& v) {
              return v % 3 == 0;
            });
          if (t == 2) signal.cancelSubscription(owner);
          std::this_thread::yield();
        }
        ended->store(true);
        auto shared = std::make_shared<int>(0);
        signal.subscribePast(shared, [](const int&) {});
      }
    });
  }

  std::vector<std::thread> firers;
  for (int f = 0; f < kFirers; ++f) {
    firers.emplace_back([&, f] {
      for (int i = 0; i < kFiresEach; ++i) signal.fire(f * kFiresEach + i);
    });
  }
  for (auto& t : firers) t.join();
  stop.store(true);
  for (auto& t : churn) t.join();

  EXPECT_EQ(steadyCount.load(), kFirers * kFiresEach);
  EXPECT_EQ(lateCallbacks.load(), 0);
  EXPECT_EQ(signal.subscriptionCount(), 1u);
}

// A SignalOwner destroyed on one thread while its callback runs on another waits for the
// callback to return, so the callback may touch the object holding the owner.
TEST(SignalConcurrencyTest, OwnerEndWaitsForRunningCallbackOnOtherThread) {
  struct Listener {
    std::vector<int> values;  // used by the callback; freed right after the owner ends
    SignalOwner owner;
  };
  Signal<int> signal;
  for (int round = 0; round < 200; ++round) {
    auto listener = std::make_unique<Listener>();
    Listener* raw = listener.get();
    signal.subscribe(listener->owner, [raw](const int& v) {
      std::this_thread::yield();
      raw->values.push_back(v);
    });
    std::thread firer([&] {
      for (int i = 0; i < 20; ++i) signal.fire(i);
    });
    std::this_thread::yield();
    listener.reset();  // under AddressSanitizer a late callback is a use after free
    firer.join();
  }
  EXPECT_EQ(signal.subscriptionCount(), 0u);
}

// Values fired from several threads and delivered on a serial queue: every value arrives, one
// callback at a time, and each firing thread's values keep their order.
TEST(SignalConcurrencyTest, OnQueueDeliveryFromManyThreads) {
  Signal<std::pair<int, int>> signal;
  SignalOwner owner;
  auto queue = SerialQueue::create("signal delivery");
  std::map<int, std::vector<int>> byThread;  // touched only on `queue`
  std::atomic<bool> offQueue{false};
  signal
      .subscribe(owner,
                 [&](const std::pair<int, int>& v) {
                   if (!queue->isCurrent()) offQueue.store(true);
                   byThread[v.first].push_back(v.second);
                 })
      .onQueue(queue);
  std::vector<std::thread> firers;
  for (int t = 0; t < 4; ++t) {
    firers.emplace_back([&, t] {
      for (int i = 0; i < 500; ++i) signal.fire({t, i});
    });
  }
  for (auto& t : firers) t.join();
  queue->sync([] {});  // every earlier delivery has run
  EXPECT_FALSE(offQueue.load());
  queue->sync([&] {
    ASSERT_EQ(byThread.size(), 4u);
    for (const auto& [thread, values] : byThread) {
      ASSERT_EQ(values.size(), 500u) << thread;
      for (int i = 0; i < 500; ++i) EXPECT_EQ(values[i], i) << thread;
    }
  });
}

}  // namespace
}  // namespace zanthe
