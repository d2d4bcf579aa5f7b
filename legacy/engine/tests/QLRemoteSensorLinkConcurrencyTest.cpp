#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "legacy/engine/QLRemoteBatterySensor.hpp"
#include "legacy/engine/QLRemoteSensorLink.hpp"
#include "platform/SerialQueue.hpp"
#include "testing/FakeRemoteSensorHost.hpp"
#include "testing/ImmediateExecutor.hpp"
#include "testing/ManualTimerService.hpp"

namespace zanthe {
namespace {

// A link to the host's port, an enabled remote profile.
std::shared_ptr<QLRemoteSensorLink> linkTo(const FakeRemoteSensorHost& host, TimerService& timers,
                                           std::shared_ptr<Executor> sensorsQueue,
                                           std::shared_ptr<Executor> connectQueue) {
  return QLRemoteSensorLink::create(
      QLDeviceProfile::resolve("QLZantheDeviceProfileRemote",
                               {{QLDeviceProfile::kRemotePortKey, host.port()}},
                               {.remoteProfilesEnabled = true}),
      timers, std::move(sensorsQueue), std::move(connectQueue));
}

// Sends from several threads race the host hanging up: every send either goes out or fails, and
// the loss, heard on the sensors queue, arms exactly one retry.
TEST(QLRemoteSensorLinkConcurrencyTest, SendsRacingALostHostLeaveOneRetry) {
  constexpr int kThreads = 4;
  constexpr int kMessages = 200;
  FakeRemoteSensorHost host;
  ManualTimerService timers;
  auto sensorsQueue = SerialQueue::create("sensors");
  auto link = linkTo(host, timers, sensorsQueue, std::make_shared<ImmediateExecutor>());
  auto battery = std::make_shared<QLRemoteBatterySensor>();
  link->registerSensor(battery);
  link->start();  // connects at once on the immediate connect queue
  host.accept();
  ASSERT_TRUE(link->isConnected());

  std::atomic<int> sent{0};
  std::vector<std::thread> senders;
  for (int t = 0; t < kThreads; ++t) {
    senders.emplace_back([&] {
      for (int i = 0; i < kMessages; ++i) {
        if (link->sendJsonObject(QLRemoteSensorMakeMessage_SetEnabled(*battery, i % 2 == 0))) {
          ++sent;
        }
      }
    });
  }
  host.send(R"({"sensor":"battery","values":{"level":0.5}})"
            "\n");
  for (int i = 0; i < 100; ++i) ASSERT_FALSE(host.readLine().empty());
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (battery->charge().get() != 0.5 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  host.hangUp();
  for (auto& sender : senders) sender.join();

  // The timers are read on the sensors queue, where the loss is handled.
  auto armed = [&] {
    std::size_t count = 0;
    sensorsQueue->sync([&] { count = timers.armedCount(); });
    return count;
  };
  while (armed() == 0 && std::chrono::steady_clock::now() < until) {
    // A send into the closed socket reveals the hang-up if the reader has not yet.
    link->sendJsonObject(QLRemoteSensorMakeMessage_SetEnabled(*battery, true));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FALSE(link->isConnected());
  EXPECT_GE(sent.load(), 100);
  EXPECT_EQ(armed(), 1U);
  EXPECT_EQ(battery->charge().get(), 0.5);
  link->stop();
  EXPECT_EQ(timers.armedCount(), 0U);
  // No block left on the sensors queue may reach the link or the timers once they are gone.
  link.reset();
  sensorsQueue->sync([] {});
}

// A handler set while the first attempt may be connecting runs exactly once for that
// connection, whichever of the two comes first.
TEST(QLRemoteSensorLinkConcurrencyTest, AHandlerSetDuringTheFirstConnectRunsOnce) {
  constexpr int kRounds = 50;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    FakeRemoteSensorHost host;
    ManualTimerService timers;
    auto connectQueue = SerialQueue::create("connect");
    auto link = linkTo(host, timers, std::make_shared<ImmediateExecutor>(), connectQueue);
    std::atomic<int> calls{0};
    link->start();
    // Later in each round, so the handler comes before, during and after the connect.
    for (int i = 0; i < round * 200; ++i) std::this_thread::yield();
    link->setConnectedHandler([&](QLRemoteSensorDataService&) { ++calls; });
    connectQueue->sync([] {});  // the attempt has finished
    host.accept();
    ASSERT_TRUE(link->isConnected());
    EXPECT_EQ(calls.load(), 1);
    link->stop();
    link.reset();
    connectQueue->sync([] {});
  }
}

}  // namespace
}  // namespace zanthe
