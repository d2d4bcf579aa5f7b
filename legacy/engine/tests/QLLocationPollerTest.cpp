#include "legacy/engine/QLLocationPoller.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <thread>
#include <vector>

#include "legacy/engine/QLCoreLocationSensor.hpp"
#include "platform/LocationSimulator.hpp"
#include "testing/ImmediateExecutor.hpp"
#include "testing/ManualExecutor.hpp"
#include "testing/ManualTimerService.hpp"

namespace zanthe {
namespace {

Location fix(double latitude, double longitude, double accuracy) {
  return Location{.coordinate = {latitude, longitude}, .horizontalAccuracy = accuracy};
}

// A timer service whose one timer a test fires by hand, from another thread than the one that
// scheduled it.
class HandFiredTimers final : public TimerService {
 public:
  std::unique_ptr<TimerHandle> schedule(double delay, std::optional<double>,
                                        std::shared_ptr<Executor>, Task block) override {
    {
      std::lock_guard lock(mutex_);
      delay_ = delay;
      block_ = std::move(block);
    }
    scheduled_.notify_all();
    return std::make_unique<Handle>();
  }
  // Waits until a timer was scheduled; returns its delay.
  double awaitScheduled() {
    std::unique_lock lock(mutex_);
    scheduled_.wait(lock, [&] { return block_ != nullptr; });
    return delay_;
  }
  void fire() {
    Task block;
    {
      std::lock_guard lock(mutex_);
      block = block_;
    }
    block();
  }

 private:
  struct Handle final : TimerHandle {
    void cancel() override {}
    bool isCancelled() const override { return false; }
  };
  std::mutex mutex_;
  std::condition_variable scheduled_;
  Task block_;
  double delay_ = 0;
};

class QLLocationPollerTest : public ::testing::Test {
 protected:
  QLLocationPoller makePoller(QLLocationPoller::Settings settings = {}) {
    return QLLocationPoller(sensor, settings, handTimers, std::make_shared<ImmediateExecutor>());
  }

  ManualTimerService timers;
  HandFiredTimers handTimers;
  std::shared_ptr<ManualExecutor> main = std::make_shared<ManualExecutor>("main");
  std::shared_ptr<LocationSimulator> sim =
      LocationSimulator::create(timers, main, std::make_shared<LocationAuthorization>());
  std::shared_ptr<QLCoreLocationSensor> sensor = std::make_shared<QLCoreLocationSensor>(sim, main);
};

TEST_F(QLLocationPollerTest, FirstGoodEnoughFixEndsThePollOnce) {
  struct Case {
    const char* name;
    std::vector<Location> fixes;
    int satisfiedBy;  // index into fixes, -1 for none
  };
  const Case cases[] = {
      {"exactly as accurate", {fix(50, 10, 50)}, 0},
      {"coarser, then finer", {fix(50, 10, 51), fix(50, 10, 20)}, 1},
      {"origin is ignored however accurate", {fix(0, 0, 1), fix(50, 10, 30)}, 1},
      {"latitude zero alone is a place", {fix(0, 10, 30)}, 0},
      {"invalid accuracy never satisfies", {fix(50, 10, -1)}, -1},
      {"later fixes after the first match are not delivered", {fix(50, 10, 5), fix(51, 10, 5)}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto poller = makePoller();
    std::vector<Location> received;
    poller.beginPollCurrentLocationToAccuracy(
        50, [&](const Location& location) { received.push_back(location); });
    main->runAll();
    EXPECT_EQ(sim->desiredAccuracy(), 50);
    EXPECT_TRUE(sim->isUpdatingLocation());
    for (const auto& f : c.fixes) sensor->didUpdateLocations({f});
    main->runAll();
    if (c.satisfiedBy < 0) {
      EXPECT_TRUE(received.empty());
      EXPECT_EQ(poller.openPollCount(), 1u);
    } else {
      EXPECT_THAT(received, ::testing::ElementsAre(c.fixes[c.satisfiedBy]));
      EXPECT_EQ(poller.openPollCount(), 0u);
      EXPECT_FALSE(sensor->enabled());
      EXPECT_FALSE(sim->isUpdatingLocation());
    }
    sensor->location().set(std::nullopt);
  }
}

TEST_F(QLLocationPollerTest, PresentLocationSatisfiesAtOnceAndLeavesNoRequirement) {
  sensor->didUpdateLocations({fix(50, 10, 8)});
  auto poller = makePoller();
  int calls = 0;
  poller.beginPollCurrentLocationToAccuracy(10, [&](const Location&) { ++calls; });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(poller.openPollCount(), 0u);
  EXPECT_FALSE(sensor->enabled());
  sensor->didUpdateLocations({fix(50, 10, 1)});
  EXPECT_EQ(calls, 1);
}

TEST_F(QLLocationPollerTest, CancelReleasesTheRequirementAndIgnoresUnknownTokens) {
  auto poller = makePoller();
  int calls = 0;
  auto coarse = poller.beginPollCurrentLocationToAccuracy(500, [&](const Location&) { ++calls; });
  auto fine = poller.beginPollCurrentLocationToAccuracy(20, [&](const Location&) { ++calls; });
  EXPECT_EQ(sensor->access().chosenAccuracy(), 20);
  poller.cancelPoll(fine);
  poller.cancelPoll(fine);
  poller.cancelPoll(12345);
  EXPECT_EQ(sensor->access().chosenAccuracy(), 500);
  EXPECT_TRUE(sensor->enabled());
  poller.cancelPoll(coarse);
  EXPECT_FALSE(sensor->enabled());
  sensor->didUpdateLocations({fix(50, 10, 1)});
  EXPECT_EQ(calls, 0);
}

TEST_F(QLLocationPollerTest, HandlerMayBeginAnotherPoll) {
  auto poller = makePoller();
  std::vector<double> accuracies;
  poller.beginPollCurrentLocationToAccuracy(100, [&](const Location& first) {
    accuracies.push_back(first.horizontalAccuracy);
    poller.beginPollCurrentLocationToAccuracy(
        10, [&](const Location& second) { accuracies.push_back(second.horizontalAccuracy); });
  });
  sensor->didUpdateLocations({fix(50, 10, 60)});
  sensor->didUpdateLocations({fix(50, 10, 9)});
  EXPECT_THAT(accuracies, ::testing::ElementsAre(60, 9));
  EXPECT_EQ(poller.openPollCount(), 0u);
}

TEST_F(QLLocationPollerTest, WaitingFormReturnsTheFix) {
  auto poller = makePoller();
  auto result =
      std::async(std::launch::async, [&] { return poller.pollCurrentLocationToAccuracy(30); });
  EXPECT_EQ(handTimers.awaitScheduled(), QLLocationPoller::kDefaultPollTimeoutSeconds);
  sensor->didUpdateLocations({fix(50, 10, 25)});
  const auto location = result.get();
  ASSERT_TRUE(location);
  EXPECT_EQ(location->horizontalAccuracy, 25);
  EXPECT_EQ(poller.openPollCount(), 0u);
}

TEST_F(QLLocationPollerTest, WaitingFormGivesUpAfterItsTimeOut) {
  auto poller = makePoller({.pollTimeoutSeconds = 15});
  auto result =
      std::async(std::launch::async, [&] { return poller.pollCurrentLocationToAccuracy(30); });
  EXPECT_EQ(handTimers.awaitScheduled(), 15);
  handTimers.fire();
  EXPECT_EQ(result.get(), std::nullopt);
  EXPECT_EQ(poller.openPollCount(), 0u);
  EXPECT_FALSE(sensor->enabled());
}

}  // namespace
}  // namespace zanthe
