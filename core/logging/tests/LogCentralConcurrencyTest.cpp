/*
 * Runs logging threads against a thread that keeps adding and removing listeners, then compares
 * what the lasting listener and the event bus received. No order between threads is checked.
 */
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/logging/LogCentral.hpp"
#include "core/logging/LogFactory.hpp"
#include "testing/CapturingEventBus.hpp"
#include "testing/CapturingLogListener.hpp"

namespace zanthe {
namespace {

// Several threads log while listeners come and go; every event arrives once, each thread's
// events in the order it logged them.
TEST(LogCentralConcurrencyTest, ConcurrentLoggersKeepPerThreadOrder) {
  ScopedEventBus bus;
  LogCapture capture;
  constexpr int kThreads = 6;
  constexpr int kPerThread = 300;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      // A scope per thread lets the mixed stream be split again by sender.
      auto logger = LogFactory::create("Thread" + std::to_string(t));
      for (int i = 0; i < kPerThread; ++i) logger->info(std::to_string(i));
    });
  }
  threads.emplace_back([] {
    for (int i = 0; i < 50; ++i) {
      auto transient = std::make_shared<CapturingLogListener>();
      LogCentral::addListener(transient);
      LogCentral::removeListener(transient);
    }
  });
  // After the joins every logging call has returned, so the expected counts are final.
  for (auto& thread : threads) thread.join();

  for (int t = 0; t < kThreads; ++t) {
    const auto messages = capture.messages("Thread" + std::to_string(t));
    // Stops the test on a short list, which the loop below would index past its end.
    ASSERT_EQ(messages.size(), static_cast<std::size_t>(kPerThread));
    for (int i = 0; i < kPerThread; ++i) EXPECT_EQ(messages[i], std::to_string(i));
  }
  // 6 threads times 300 lines: 1800 events.
  EXPECT_EQ(bus->events().size(), static_cast<std::size_t>(kThreads * kPerThread));
}

}  // namespace
}  // namespace zanthe
