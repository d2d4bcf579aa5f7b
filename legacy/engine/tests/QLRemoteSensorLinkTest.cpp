#include "legacy/engine/QLRemoteSensorLink.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "legacy/engine/QLRemoteBatterySensor.hpp"
#include "testing/CapturingLogMsg.hpp"
#include "testing/FakeRemoteSensorHost.hpp"
#include "testing/ImmediateExecutor.hpp"
#include "testing/ManualExecutor.hpp"
#include "testing/ManualTimerService.hpp"

namespace zanthe {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

QLDeviceProfile remoteProfile(int port) {
  return QLDeviceProfile::resolve("QLZantheDeviceProfileRemote",
                                  {{QLDeviceProfile::kRemotePortKey, port}},
                                  {.remoteProfilesEnabled = true});
}

int closedPort() {
  FakeRemoteSensorHost closed;  // its port is free again once it is gone
  return closed.port();
}

// Work that a link's reader thread posts to the manual sensors queue; only reached in vain when
// something is broken.
void waitForQueued(const ManualExecutor& queue) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (queue.pendingCount() == 0 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_GT(queue.pendingCount(), 0U);
}

class QLRemoteSensorLinkTest : public ::testing::Test {
 protected:
  void SetUp() override { QLLogMsg::setSharedLogMsg(logs); }
  void TearDown() override { QLLogMsg::setSharedLogMsg(nullptr); }

  std::shared_ptr<QLRemoteSensorLink> link(int port) {
    return QLRemoteSensorLink::create(remoteProfile(port), timers, sensorsQueue,
                                      std::make_shared<ImmediateExecutor>());
  }

  std::vector<std::string> messages() {
    std::vector<std::string> texts;
    for (const auto& line : logs->take()) texts.push_back(line.message);
    return texts;
  }

  std::shared_ptr<CapturingLogMsg> logs = std::make_shared<CapturingLogMsg>();
  ManualTimerService timers;
  std::shared_ptr<ManualExecutor> sensorsQueue = std::make_shared<ManualExecutor>("sensors");
};

TEST(QLRemoteSensorLinkProfileTest, OnlyAnEnabledRemoteProfileGetsALink) {
  struct Case {
    const char* identifier;
    bool enabled;
    bool link;
  };
  const Case cases[] = {{"QLZantheDeviceProfileNormal", true, false},
                        {"QLZantheDeviceProfileRemote", false, false},
                        {"QLZantheDeviceProfileRemoteEnergyTest", false, false},
                        {"QLZantheDeviceProfileRemote", true, true},
                        {"QLZantheDeviceProfileRemoteEnergyTest", true, true}};
  ManualTimerService timers;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.identifier);
    const auto profile = QLDeviceProfile::resolve(c.identifier, nlohmann::json::object(),
                                                  {.remoteProfilesEnabled = c.enabled});
    auto made = QLRemoteSensorLink::create(profile, timers, std::make_shared<ImmediateExecutor>(),
                                           std::make_shared<ImmediateExecutor>());
    EXPECT_EQ(made != nullptr, c.link);
  }
}

TEST_F(QLRemoteSensorLinkTest, RetriesBackOffToTheirBoundUntilStopped) {
  auto remote = link(closedPort());
  remote->start();
  for (double delay : {1, 2, 4, 8, 16, 32, 60, 60}) {
    EXPECT_EQ(timers.nextFireIn(), delay);
    EXPECT_FALSE(remote->isConnected());
    timers.advance(delay);
  }
  EXPECT_THAT(messages(), Contains(HasSubstr("again in 32 s")));
  remote->stop();
  EXPECT_EQ(timers.armedCount(), 0U);
  remote->start();  // a new start counts from the first delay again
  EXPECT_EQ(timers.nextFireIn(), 1.0);
}

TEST_F(QLRemoteSensorLinkTest, ALostHostIsConnectedAgainWithItsSensors) {
  FakeRemoteSensorHost host;
  auto remote = link(host.port());
  auto battery = std::make_shared<QLRemoteBatterySensor>();
  remote->registerSensor(battery);
  remote->setConnectedHandler([&](QLRemoteSensorDataService& service) {
    service.sendJsonObject(QLRemoteSensorMakeMessage_SetEnabled(*battery, true));
  });
  const auto enable = QLRemoteSensorMakeMessage_SetEnabled(*battery, true);
  remote->start();

  for (double level : {0.5, 0.75}) {
    SCOPED_TRACE(level);
    host.accept();
    sensorsQueue->runAll();  // the connected handler
    EXPECT_EQ(nlohmann::json::parse(host.readLine()), enable);
    EXPECT_TRUE(remote->isConnected());
    host.send(nlohmann::json{{"sensor", "battery"}, {"values", {{"level", level}}}}.dump() + "\n");
    host.hangUp();
    // The value and then the loss, both heard on the sensors queue.
    while (timers.armedCount() == 0 && !HasFailure()) {
      waitForQueued(*sensorsQueue);
      sensorsQueue->runAll();
    }
    EXPECT_FALSE(remote->isConnected());
    EXPECT_EQ(battery->charge().get(), level);
    EXPECT_FALSE(remote->sendJsonObject(enable));
    // Each good connection starts the back-off at its first delay again.
    EXPECT_EQ(timers.nextFireIn(), QLRemoteSensorLink::kFirstRetryDelay);
    timers.advance(QLRemoteSensorLink::kFirstRetryDelay);
  }
  remote->stop();
  // The last connection's handler is still queued; it holds the connection, which holds the queue.
  sensorsQueue->runAll();
}

TEST_F(QLRemoteSensorLinkTest, AHandlerSetWhileConnectedRunsOnceForThatConnection) {
  FakeRemoteSensorHost host;
  auto remote = link(host.port());
  auto battery = std::make_shared<QLRemoteBatterySensor>();
  remote->start();
  host.accept();
  ASSERT_TRUE(remote->isConnected());
  int calls = 0;
  remote->setConnectedHandler([&](QLRemoteSensorDataService& service) {
    ++calls;
    service.sendJsonObject(QLRemoteSensorMakeMessage_SetEnabled(*battery, true));
  });
  sensorsQueue->runAll();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(nlohmann::json::parse(host.readLine()),
            QLRemoteSensorMakeMessage_SetEnabled(*battery, true));
  remote->stop();
  sensorsQueue->runAll();
}

TEST_F(QLRemoteSensorLinkTest, AStopDuringALossLeavesNoRetry) {
  FakeRemoteSensorHost host;
  auto remote = link(host.port());
  remote->start();
  host.accept();
  host.hangUp();
  waitForQueued(*sensorsQueue);
  remote->stop();
  sensorsQueue->runAll();
  EXPECT_EQ(timers.armedCount(), 0U);
  EXPECT_FALSE(remote->isConnected());
}

}  // namespace
}  // namespace zanthe
