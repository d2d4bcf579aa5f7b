#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "legacy/rules/objects/QLDeepComparison.hpp"

namespace zanthe {
namespace {

// Comparisons of self-containing graphs on several threads at once: each must still find only its
// own pairs in the shared registry (a pair of another thread's would end a comparison early), and
// the registry must be gone once all are done.
TEST(QLDeepComparisonConcurrencyTest, ThreadsShareTheRegistrySafely) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 200;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &wrong] {
      const auto a = std::make_shared<QLArray>(), b = std::make_shared<QLArray>();
      const auto c = std::make_shared<QLArray>();
      a->items() = {a, QLNumber::make(t)};
      b->items() = {b, QLNumber::make(t)};
      c->items() = {c, QLNumber::make(t + 100)};
      for (int i = 0; i < kRounds; ++i) {
        if (!QLDeepComparison(a.get(), b.get())) ++wrong;
        if (QLDeepComparison(a.get(), c.get())) ++wrong;
      }
      a->items().clear();
      b->items().clear();
      c->items().clear();
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_FALSE(QLOngoingComparisonsExist());
}

}  // namespace
}  // namespace zanthe
