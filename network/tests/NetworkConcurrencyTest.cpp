// Many threads at once on one session and one event API client. Nothing listens on the port
// used, so every exchange ends quickly in a transport error; no server thread is involved.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "network/HttpSession.hpp"
#include "network/UnitResponse.hpp"
#include "network/VeltrixAPI.hpp"
#include "network/tests/NetworkTestSupport.hpp"
#include "testing/FakeNetworkReachability.hpp"
#include "testing/InMemoryEnvelopeStore.hpp"
#include "testing/ManualExecutor.hpp"
#include "testing/ManualTimerService.hpp"
#include "testing/TestEnvelope.hpp"

namespace zanthe {
namespace {

constexpr int kThreads = 8;
constexpr int kPerThread = 25;
// Port 1 on loopback: nothing listens there, so connections are refused at once.
constexpr const char* kClosedPort = "http://127.0.0.1:1/events";

void fromManyThreads(const std::function<void(int)>& work) {
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) work(t * kPerThread + i);
    });
  for (auto& thread : threads) thread.join();
}

TEST(NetworkConcurrencyTest, EveryDataTaskCompletesExactlyOnce) {
  const char* urls[] = {kClosedPort, "http://example.com/x", "ftp://127.0.0.1/x"};
  std::vector<std::atomic<int>> calls(kThreads * kPerThread);
  {
    auto session = HttpSession::create({});
    fromManyThreads([&](int n) {
      session->dataTask(HttpRequest{*Url::parse(urls[n % 3])}, [&calls, n](HttpExchange exchange) {
        EXPECT_TRUE(exchange.error.has_value());
        ++calls[static_cast<std::size_t>(n)];
      });
    });
    // Closing the session completes whatever is still running or queued.
  }
  for (const auto& count : calls) EXPECT_EQ(count.load(), 1);
}

TEST(NetworkConcurrencyTest, PostsOfOneNotificationFromManyThreadsMakeOneDelivery) {
  testing_support::ScopedContext context;
  auto store = std::make_shared<InMemoryEnvelopeStore>();
  auto network = FakeNetwork::create();  // offline until every post is in
  auto main = std::make_shared<ManualExecutor>("main");
  ManualTimerService timers;
  VeltrixAPI client{*Url::parse(kClosedPort),
                    {.session = HttpSession::create({}),
                     .dataController = store,
                     .reachability = network->factory(),
                     .timers = &timers,
                     .mainQueue = main}};
  std::atomic<int> completions = 0;
  fromManyThreads([&](int) {
    client.post<UnitResponse>(TestEnvelope::make("chain", "checkIn", 0), RetryStrategy::noRetry(),
                              [&](auto outcome) {
                                EXPECT_FALSE(outcome.has_value());
                                ++completions;
                              });
  });
  main->runAll();
  EXPECT_EQ(network->createdCount(), 1u) << "one delivery waits for the connection";
  network->setConnection(ReachabilityConnection::wifi);
  ASSERT_TRUE(MainQueue::shared()->runUntil(
      [&] {
        main->runAll();
        return completions.load() == kThreads * kPerThread;
      },
      10.0));
  EXPECT_EQ(store->operations(), (std::vector<std::string>{"insert 0", "insert 0"}));
}

}  // namespace
}  // namespace zanthe
