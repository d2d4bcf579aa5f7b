#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "interfaces/QLObservableProperty.hpp"

namespace zanthe {
namespace {

TEST(QLObservablePropertyConcurrencyTest, WritersAndObserversOnManyThreads) {
  QLObservableProperty<int> value{"value"};
  std::atomic<int> calls{0};
  std::atomic<bool> done{false};
  std::thread observer([&] {
    while (!done.load()) {
      auto token = value.addObserver(true, [&](const int&, const int&) { ++calls; });
      value.removeBlockKVObservation(token);
    }
  });
  std::vector<std::thread> writers;
  for (int w = 0; w < 4; ++w) {
    writers.emplace_back([&] {
      // The observer's first initial delivery says it is running: write while it observes.
      while (calls.load() == 0) std::this_thread::yield();
      for (int i = 0; i < 2000; ++i) value.set(i);
    });
  }
  for (auto& t : writers) t.join();
  done = true;
  observer.join();
  EXPECT_GT(calls.load(), 0);
  EXPECT_EQ(value.observationCount(), 0u);
}

}  // namespace
}  // namespace zanthe
