// The graph's state has one owner, its serial queue: notices of the older objects and node timer
// ticks that arrive on other threads hop onto it. Run under ThreadSanitizer.
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "core/scheduling/DefaultScheduler.hpp"
#include "core/scheduling/QLSensorsQueue.hpp"
#include "platform/SerialQueue.hpp"
#include "signal_processing/graph/SignalGraph.hpp"
#include "signal_processing/tests/NodeTestSupport.hpp"
#include "testing/FakeAccelerometer.hpp"
#include "testing/FakeBackgroundTaskService.hpp"
#include "testing/FakeBeaconSensor.hpp"
#include "testing/FakeFenceCheckOutManager.hpp"
#include "testing/FakeFenceTracker.hpp"
#include "testing/FakeRuleSetProvider.hpp"
#include "testing/FakeVariableAccuracySensor.hpp"
#include "testing/ImmediateExecutor.hpp"
#include "testing/ManualTimerService.hpp"

namespace zanthe {
namespace {

using testing_support::ScopedContext;

// Run with the queue handed in, and with none, when the graph makes its own.
class SignalGraphConcurrencyTest : public ::testing::TestWithParam<bool> {};

TEST_P(SignalGraphConcurrencyTest, OlderNoticesAndTimerTicksFromOtherThreadsHopOntoTheQueue) {
  const bool graphMakesItsQueue = GetParam();
  ScopedContext context;
  context.configure([](Configuration& c) {
    c.accuracySuppressionEnabled = true;
    c.starvationDetectorEnabled = true;
  });
  std::shared_ptr<Executor> queue = SerialQueue::create("graph");
  ManualClock clock;
  ManualTimerService timers(clock);
  auto inlineTicks = std::make_shared<ImmediateExecutor>();
  BackgroundTaskManager tasks(std::make_shared<FakeBackgroundTaskService>());
  auto tracker = std::make_shared<FakeFenceTracker>();
  auto checkOut = std::make_shared<FakeFenceCheckOutManager>();
  auto rules = std::make_shared<FakeRuleSetProvider>();
  auto graph = SignalGraph::create(
      tracker, checkOut, std::make_shared<FakeVariableAccuracySensor>(),
      std::make_shared<FakeBeaconSensor>(), rules,
      {.timing = {.dateGenerator = [&] { return clock.now(); },
                  .platformClock = &clock,
                  .scheduler = std::make_shared<DefaultScheduler>(
                      DispatchTimerContext{&timers, inlineTicks, inlineTicks}),
                  .queue = graphMakesItsQueue ? nullptr : queue},
       .accelerometer = std::make_shared<FakeAccelerometer>(),
       .locationSensorServices = {.backgroundTasks = &tasks,
                                  .authorizationStatus =
                                      [] { return AuthorizationStatus::authorizedAlways; }},
       .isBackgroundLocationUpdateEnabled = [] { return true; }});
  if (graphMakesItsQueue) {
    ASSERT_NE(graph->queue(), nullptr);
    queue = graph->queue();
  }
  EXPECT_EQ(graph->queue(), queue);
  QLSensorsQueue::setSharedQueue(queue);
  graph->setIsEnabled(true);  // from the test thread: posted to the queue
  graph->setLocationModeProcessorEnabled(true);
  queue->sync([] {});  // switched on before the older objects start talking

  constexpr int kRounds = 200;
  // The older engine's side: rule sets, focus and check-out notices, and time passing.
  std::thread older([&] {
    rules->ruleSet().set(FakeRuleSetProvider::ruleSetWithRuleCount(2));
    for (int i = 0; i < kRounds; ++i) {
      tracker->focus(FakeFence::make("fence-1", QLFence::kHighAccuracy), 150.0 + i % 40, 20);
      checkOut->isCheckOutPending().set(i % 7 == 0);
      // Let the queue take the notices (and arm the timers they cause) before time moves on.
      queue->sync([] {});
      timers.advance(1);
    }
  });
  for (int i = 0; i < kRounds; ++i) {
    const Location fix{
        .coordinate = {50.0 + i * 1e-4, 10.0}, .horizontalAccuracy = 20, .timestamp = clock.now()};
    queue->async([graph, fix] { graph->locationSensor()->onLocationUpdates({fix}); });
  }
  older.join();

  ClosestFence last;
  std::optional<AccuracySuppression> suppression;
  queue->sync([&] {
    last = *graph->proxyFenceTracker().closestFocusedFence().lastValue();
    suppression = graph->accuracyModifier().suppression();
  });
  EXPECT_EQ(last.fenceID, "fence-1");
  EXPECT_EQ(last.distance, 150.0 + (kRounds - 1) % 40);
  // The suppressor's ticks reached the accuracy modifier through the queue.
  EXPECT_TRUE(suppression->isActivated);
  queue->sync([&] { graph.reset(); });
  QLSensorsQueue::setSharedQueue(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Queues, SignalGraphConcurrencyTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "OwnQueue" : "GivenQueue"; });

}  // namespace
}  // namespace zanthe
