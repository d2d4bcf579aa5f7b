// The notification center used from several threads at once: every post reaches the observers
// registered throughout it, and registrations coming and going lose none.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "legacy/infrastructure/utilities/QLNotificationCenter.hpp"

namespace zanthe {
namespace {

TEST(QLNotificationCenterConcurrencyTest, PostsFromManyThreadsReachEveryStandingObserver) {
  constexpr int kThreads = 4;
  constexpr int kPosts = 300;
  QLNotificationCenter center;
  std::atomic<int> everything = 0;
  center.addObserver("", nullptr, nullptr, [&](const QLNotification&) { ++everything; });

  std::vector<std::atomic<int>> own(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const std::string name = "thread " + std::to_string(t);
      const auto token =
          center.addObserver(name, nullptr, nullptr, [&, t](const QLNotification&) { ++own[t]; });
      for (int i = 0; i < kPosts; ++i) {
        // A short-lived observer of another thread's name, to churn the list meanwhile.
        const auto passing = center.addObserver("thread " + std::to_string((t + 1) % kThreads),
                                                nullptr, nullptr, [](const QLNotification&) {});
        center.post({.name = name});
        center.removeObserver(passing);
      }
      center.removeObserver(token);
    });
  }
  for (auto& thread : threads) thread.join();

  EXPECT_EQ(everything, kThreads * kPosts);
  for (const auto& count : own) EXPECT_EQ(count, kPosts);
  EXPECT_EQ(center.observerCount(), 1u);
}

}  // namespace
}  // namespace zanthe
