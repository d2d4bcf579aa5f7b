/*
 * Drives a location sensor against a fake platform sensor and a fake background task service, and
 * checks what it publishes and which start, stop and accuracy calls it sends on. The fixture
 * builds the sensor once; tests then switch it on, feed it batches of fixes, change the mode, the
 * engine or the app state, and move time by hand. Timed effects show only after time has moved and
 * the queue has run, so the order of those two steps decides what a test sees. Polling cycles, the
 * 5 s background stop and the 30 s native stop are tested apart and where they meet.
 */
#include "signal_processing/sensors/LocationSensor.hpp"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/context/ZantheSDKConstants.hpp"
#include "core/scheduling/QLSensorsQueue.hpp"
#include "signal_processing/tests/NodeTestSupport.hpp"
#include "testing/CapturingLogListener.hpp"
#include "testing/FakeBackgroundTaskService.hpp"
#include "testing/FakeVariableAccuracySensor.hpp"

namespace zanthe {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::ManualTime;
using testing_support::Recorder;
using testing_support::ScopedContext;

// A sensor whose timers, sensors queue and graph queue are one manual queue under manual time.
class LocationSensorTest : public ::testing::Test {
 protected:
  // The manual queue is installed as the shared sensors queue before the sensor exists, so
  // accuracy updates posted there wait until a test runs the queue.
  LocationSensorTest() {
    QLSensorsQueue::setSharedQueue(time.queue);
    // The lambda reads the status when it is called, so a test can change the authorization
    // halfway through without building a new sensor.
    sensor = LocationSensor::create(
        older, time.timing(),
        {.backgroundTasks = &backgroundTasks, .authorizationStatus = [this] { return status; }});
  }
  ~LocationSensorTest() override {
    // A pending timer block holds its sensor until it has run: let every one run, so that no
    // sensor outlives the manual timers that would have fired it.
    sensor.reset();
    // Twice 55 gives 110 s, enough for a full alive period and pause to run out, whatever point of
    // a cycle the test stopped at.
    time.advance(2 * kLongestPendingBlock);
    // The shared queue outlives this fixture, so it is cleared to keep later tests off a dead one.
    // This comes last because the blocks run just above may still use it.
    QLSensorsQueue::setSharedQueue(nullptr);
  }
  // Alive and pause of the slowest polling mode; the stops come sooner.
  static constexpr double kLongestPendingBlock = 55;

  static Location at(double latitude, double longitude, double accuracy) {
    return Location{.coordinate = {latitude, longitude}, .horizontalAccuracy = accuracy};
  }
  // The same place each time, but at 20 m, which is better than the 100 m limit of the duplicate
  // filter. Repeated calls are therefore accepted and a test can use them purely as triggers.
  std::vector<Location> batch() { return sensor->onLocationUpdates({at(50, 10, 20)}); }
  // Clears the messages after switching on, so that expectations start after the requirement call
  // that enabling sends.
  void enable() {
    sensor->setIsEnabled(true);
    older->clearMessages();
  }
  // Puts the app in the background with the configuration asking for the background stop.
  void backgroundStopRequested() {
    context.configure([](Configuration& c) {
      c.triggerEngine = ZantheSDKConstants::triggerEngineQL();
      c.disableBackgroundLocation = ZantheSDKConstants::disableBackgroundLocationQL();
    });
    context->setApplicationState(SDKApplicationState::background);
  }

  // Members are built in this order and destroyed in reverse: the context comes first, and the
  // task manager needs the service declared above it.
  ScopedContext context;
  ManualTime time;
  std::shared_ptr<FakeBackgroundTaskService> taskService =
      std::make_shared<FakeBackgroundTaskService>();
  BackgroundTaskManager backgroundTasks{taskService};
  AuthorizationStatus status = AuthorizationStatus::authorizedAlways;
  std::shared_ptr<FakeVariableAccuracySensor> older =
      std::make_shared<FakeVariableAccuracySensor>();
  std::shared_ptr<LocationSensor> sensor;
};

// Both signals hold a value before anything has fired: a graph that reads them at once sees an
// active service that is not stopped in the background.
TEST_F(LocationSensorTest, ConstructionLeavesBothStatesSet) {
  EXPECT_EQ(sensor->name(), "location");
  EXPECT_EQ(sensor->isLocationServiceActive().lastValue(), true);
  EXPECT_EQ(sensor->isLocationStoppedInBackground().lastValue(), false);
  EXPECT_EQ(sensor->desiredAccuracy(), 3000);
  EXPECT_EQ(sensor->processMode(), LocationProcessMode::continuousUpdate);
}

// The two fixes are equal and at 150 m, so an enabled sensor would drop the second. Here both come
// back, and the batch touches neither the platform sensor nor the background tasks.
TEST_F(LocationSensorTest, DisabledSensorPassesTheBatchUntouchedAndFiresNothing) {
  Recorder<Location> fixes(sensor->location());
  Recorder<bool> stopped(sensor->isLocationStoppedInBackground());
  const std::vector<Location> input{at(1, 2, 150), at(1, 2, 150)};
  EXPECT_EQ(sensor->onLocationUpdates(input), input);
  EXPECT_THAT(fixes.values, IsEmpty());
  EXPECT_THAT(stopped.values, IsEmpty());
  EXPECT_THAT(older->messages(), IsEmpty());
  EXPECT_THAT(taskService->endCalls(), IsEmpty());
}

// A fix is dropped only if it has the coordinates of the previous one and both accuracies are 100
// m or worse. The rows pin the edge: 100 counts as low accuracy, 99.9 does not, and a change of
// 0.000001 degrees already makes another place.
TEST_F(LocationSensorTest, DuplicateFilterDropsOnlyRepeatedLowAccuracyFixes) {
  struct Case {
    const char* name;
    Location previous;
    Location next;
    bool accepted;
  } cases[] = {
      {"both 100 m, same place", at(50, 10, 100), at(50, 10, 100), false},
      {"both 150 m, same place", at(50, 10, 150), at(50, 10, 150), false},
      {"new one better than 100 m", at(50, 10, 100), at(50, 10, 99.9), true},
      {"previous better than 100 m", at(50, 10, 99.9), at(50, 10, 100), true},
      {"latitude differs", at(50, 10, 150), at(50.000001, 10, 150), true},
      {"longitude differs", at(50, 10, 150), at(50, 10.000001, 150), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new sensor per row, because the filter compares with the last accepted fix and would carry
    // it into the next row. It also works with no platform sensor behind it.
    auto fresh =
        LocationSensor::create(nullptr, time.timing(), {.backgroundTasks = &backgroundTasks});
    fresh->setIsEnabled(true);
    EXPECT_EQ(fresh->onLocationUpdates({c.previous}).size(), 1u);  // the first always passes
    EXPECT_EQ(fresh->onLocationUpdates({c.next}).size(), c.accepted ? 1u : 0u);
    // A dropped fix is not published, so the signal still holds the earlier one.
    EXPECT_EQ(fresh->location().lastValue(), c.accepted ? c.next : c.previous);
  }
}

// Of three fixes the second repeats the first at 150 m and is dropped, while the third is
// elsewhere and passes. The signal fires once per accepted fix, in the order of the returned
// vector.
TEST_F(LocationSensorTest, BatchReturnsAcceptedFixesInOrderAndLogsTheDuplicate) {
  LogCapture logs;
  enable();
  Recorder<Location> fixes(sensor->location());
  const auto accepted =
      sensor->onLocationUpdates({at(50.5, 10.25, 150), at(50.5, 10.25, 150), at(51, 11, 150)});
  EXPECT_THAT(accepted, ElementsAre(at(50.5, 10.25, 150), at(51, 11, 150)));
  EXPECT_EQ(fixes.values, accepted);
  EXPECT_THAT(logs.messages(LocationSensor::kLogScope),
              ElementsAre("Cached Last Location: 50.5, 10.25, 150.0 \n Duplicate low accuracy "
                          "location: 50.5, 10.25, 150.0"));
}

// Enabling takes one requirement, at 3000 even though 50 was set before. Setting 50 again is no
// change, so only 10 and 5 post updates. Both run after the accuracy has become 5, which is why
// 5.0 appears twice and 10.0 never.
TEST_F(LocationSensorTest, RequirementIsTakenOnceAndRetargetedThroughTheSensorsQueue) {
  sensor->setDesiredAccuracy(50);  // no requirement yet: nothing sent
  sensor->setIsEnabled(false);     // never enabled: nothing sent
  sensor->setIsEnabled(true);
  sensor->setIsEnabled(true);
  sensor->setDesiredAccuracy(50);  // unchanged
  sensor->setDesiredAccuracy(10);
  sensor->setDesiredAccuracy(5);
  // The queue has not run yet, so the requirement is the only call: it is made directly, while
  // accuracy changes are posted.
  EXPECT_THAT(older->messages(), ElementsAre("requireWithAccuracy 3000.0"));
  time.queue->runAll();  // each posted update reads the accuracy current when it runs
  sensor->setIsEnabled(false);
  EXPECT_THAT(older->messages(), ElementsAre("requireWithAccuracy 3000.0", "updateRequirement 5.0",
                                             "updateRequirement 5.0", "releaseRequirement"));
  EXPECT_EQ(older->heldTokenCount(), 0u);
}

// With the requirement refused there is no token to update, so the change to 10 goes nowhere.
// Switching off still sends its release, with no token.
TEST_F(LocationSensorTest, RefusedRequirementForwardsNoAccuracy) {
  older->setRefusesRequirements(true);
  sensor->setIsEnabled(true);
  sensor->setDesiredAccuracy(10);
  time.queue->runAll();
  sensor->setIsEnabled(false);
  EXPECT_THAT(older->messages(),
              ElementsAre("requireWithAccuracy 3000.0", "releaseRequirement none"));
}

// A cycle is one alive period, a stop, one pause and a start. In low-frequency mode the stop comes
// at 5 s and the start 50 s later, at 55 s, after which the cycle is over and does not repeat by
// itself.
TEST_F(LocationSensorTest, PollingCyclePerMode) {
  struct Case {
    LocationProcessMode mode;
    double pause;
    double alive;
  } cases[] = {
      {LocationProcessMode::lowFrequentUpdate, 50, 5},
      {LocationProcessMode::mediumFrequentUpdate, 40, 10},
      {LocationProcessMode::highFrequentUpdate, 30, 15},
  };
  // Periods are defined for the continuous mode too, although it runs no cycle.
  EXPECT_EQ(LocationSensor::pollingPeriods(LocationProcessMode::continuousUpdate),
            (LocationSensor::PollingPeriods{30, 15}));
  for (const auto& c : cases) {
    SCOPED_TRACE(toString(c.mode));
    older->clearMessages();
    auto polled =
        LocationSensor::create(older, time.timing(), {.backgroundTasks = &backgroundTasks});
    // Attached after construction; the empty checks below rely on the recorder not receiving the
    // value already held by the signal.
    Recorder<bool> active(polled->isLocationServiceActive());
    polled->setProcessMode(c.mode);
    EXPECT_EQ(polled->pauseTimeInterval(), c.pause);
    EXPECT_EQ(polled->aliveTimeInterval(), c.alive);
    EXPECT_TRUE(polled->isPollingCycleRunning());
    // The cycle holds a background task. One on every pass also shows that tasks of earlier passes
    // do not pile up in the shared manager.
    EXPECT_EQ(backgroundTasks.heldTasks().size(), 1u);

    // Stopping one second short and then adding that second pins the switch to the exact time, not
    // merely to some time before it.
    time.advance(c.alive - 1);
    EXPECT_THAT(active.values, IsEmpty());
    time.advance(1);
    EXPECT_THAT(active.take(), ElementsAre(false));
    EXPECT_THAT(older->messages(), ElementsAre("stopLocationSensor"));
    time.advance(c.pause - 1);
    EXPECT_THAT(active.values, IsEmpty());
    time.advance(1);
    EXPECT_THAT(active.take(), ElementsAre(true));
    EXPECT_THAT(older->messages(), ElementsAre("stopLocationSensor", "startLocationSensor"));
    EXPECT_FALSE(polled->isPollingCycleRunning());
  }
}

// A batch starts a cycle only if none is running, the mode polls, the authorization is "always"
// and the engine is not native. Each condition is broken in turn, then all are restored.
TEST_F(LocationSensorTest, BatchesStartOneCycleOnlyWhenPollingApplies) {
  enable();
  sensor->setProcessMode(LocationProcessMode::lowFrequentUpdate);  // starts a cycle by itself
  // Counted after the mode change, since the cycle it started has already begun a task.
  const auto tasks = taskService->beginResults().size();
  batch();
  batch();  // a cycle is under way: no new one
  EXPECT_EQ(taskService->beginResults().size(), tasks);
  // Alive 5 plus pause 50 ends the cycle, so the later batches are judged with none under way.
  time.advance(55);
  EXPECT_FALSE(sensor->isPollingCycleRunning());

  status = AuthorizationStatus::authorizedWhenInUse;  // polling needs "always"
  batch();
  EXPECT_FALSE(sensor->isPollingCycleRunning());
  EXPECT_THAT(taskService->activeTasks(), IsEmpty());  // the batch ended the background tasks

  status = AuthorizationStatus::authorizedAlways;
  context->setTriggerEngine(TriggerEngine::native);  // nor in the native engine
  batch();
  EXPECT_FALSE(sensor->isPollingCycleRunning());

  context->setTriggerEngine(TriggerEngine::ql);
  batch();
  EXPECT_TRUE(sensor->isPollingCycleRunning());
}

// Switching to continuous during a pause must wake the platform sensor itself, because the resume
// that would have done so is cancelled with the cycle.
TEST_F(LocationSensorTest, ContinuousModeResetsTheCycleAndRestartsTheSensor) {
  enable();
  Recorder<bool> active(sensor->isLocationServiceActive());
  sensor->setProcessMode(LocationProcessMode::mediumFrequentUpdate);
  time.advance(10);                                                   // paused
  sensor->setProcessMode(LocationProcessMode::mediumFrequentUpdate);  // unchanged: nothing
  sensor->setProcessMode(LocationProcessMode::continuousUpdate);
  EXPECT_FALSE(sensor->isPollingCycleRunning());
  EXPECT_THAT(active.take(), ElementsAre(false, true));
  EXPECT_THAT(older->messages(), ElementsAre("stopLocationSensor", "startLocationSensor"));
  time.advance(100);  // the cancelled resume never comes
  EXPECT_THAT(active.values, IsEmpty());

  batch();  // continuous: no polling, the background tasks end
  EXPECT_THAT(taskService->activeTasks(), IsEmpty());
}

// The limit is strict: 6.0 s late is logged, exactly 5.0 s is not.
TEST_F(LocationSensorTest, OversleepIsLoggedOnlyPastFiveSeconds) {
  for (double late : {6.0, 5.0}) {
    SCOPED_TRACE(late);
    LogCapture logs;
    auto polled =
        LocationSensor::create(nullptr, time.timing(), {.backgroundTasks = &backgroundTasks});
    polled->setProcessMode(LocationProcessMode::highFrequentUpdate);  // pause 30, alive 15
    time.advance(15);
    // Timers, clock and queue are moved one by one here. The resume is queued first, then the
    // clock runs on by `late`, and only then does the block run and measure its delay. A plain
    // advance would leave no delay.
    time.timers.advance(30);  // the resume is due; the queue has not run it yet
    time.clock.advance(late);
    time.queue->runAll();
    const auto lines = logs.messages(LocationSensor::kLogScope);
    if (late > 5) {
      EXPECT_THAT(lines, ElementsAre("App Slept For, 6.0 seconds"));
    } else {
      EXPECT_THAT(lines, IsEmpty());
    }
  }
}

// The task expires 5 s into the cycle, when the platform sensor is stopped. Giving up the cycle
// must therefore start it again, by the main-thread call, and cancel the resume that was due 50 s
// later.
TEST_F(LocationSensorTest, ExpiringBackgroundTaskAbandonsTheCycleWithTheSensorRunning) {
  enable();
  Recorder<bool> active(sensor->isLocationServiceActive());
  sensor->setProcessMode(LocationProcessMode::lowFrequentUpdate);
  time.advance(5);  // paused
  ASSERT_EQ(taskService->activeTasks().size(), 1u);
  taskService->expire(taskService->activeTasks().front());
  EXPECT_TRUE(sensor->isPollingCycleRunning());  // the expiry hops onto the graph queue
  time.queue->runAll();
  EXPECT_FALSE(sensor->isPollingCycleRunning());
  EXPECT_THAT(active.take(), ElementsAre(false, true));
  EXPECT_THAT(older->messages(),
              ElementsAre("stopLocationSensor", "startLocationSensorOnMainThread"));
  time.advance(100);
  EXPECT_THAT(active.values, IsEmpty());
}

TEST_F(LocationSensorTest, AReleasedSensorStillEndsItsPause) {
  // Released at each point of a cycle, the sensor's pending blocks still run: the platform
  // sensor ends up running, never stopped for good.
  struct Case {
    const char* name;
    double releasedAfter;  // seconds into a low-frequency cycle (alive 5, pause 50)
    bool expires;          // the background task runs out after the release
    // The expected calls in full; in the last row the expiry starts the sensor, and no second
    // start follows when the pause would have ended.
    std::vector<std::string> messages;
  } cases[] = {
      {"during the alive period", 2, false, {"stopLocationSensor", "startLocationSensor"}},
      {"during the pause", 10, false, {"stopLocationSensor", "startLocationSensor"}},
      {"during the pause, then the task expires",
       10,
       true,
       {"stopLocationSensor", "startLocationSensorOnMainThread"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    older->clearMessages();
    auto polled =
        LocationSensor::create(older, time.timing(), {.backgroundTasks = &backgroundTasks});
    std::weak_ptr<LocationSensor> watch = polled;
    polled->setProcessMode(LocationProcessMode::lowFrequentUpdate);
    time.advance(c.releasedAfter);
    polled.reset();
    // The test has let go of its pointer, so the sensor is now kept alive by its own pending work.
    EXPECT_FALSE(watch.expired());
    if (c.expires) {
      ASSERT_EQ(taskService->activeTasks().size(), 1u);
      taskService->expire(taskService->activeTasks().front());
      time.queue->runAll();
    }
    // Enough for the rest of the 55 s cycle from either release point: released at 2 s, the stop
    // comes at 5 s and the start at 55 s, well before 62 s.
    time.advance(60);
    EXPECT_EQ(older->messages(), c.messages);
    // Nothing pending is left to hold it once the task has ended.
    backgroundTasks.endBackgroundTasks();
    EXPECT_TRUE(watch.expired());
  }
}

// A posted update belongs to the requirement held when it was posted. Once that is released the
// update is void, even if the sensor has since taken a new requirement, as in the third row.
TEST_F(LocationSensorTest, AnAccuracyChangeQueuedBeforeTheReleaseIsDropped) {
  struct Case {
    const char* name;
    bool dropSensor;
    bool enableAgain;
  } cases[] = {
      {"released", false, false},
      {"released and the sensor dropped", true, false},
      {"released and required again", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto held = LocationSensor::create(older, time.timing(), {.backgroundTasks = &backgroundTasks});
    held->setIsEnabled(true);
    held->setDesiredAccuracy(10);  // waits on the sensors queue
    held->setIsEnabled(false);
    if (c.enableAgain) held->setIsEnabled(true);
    if (c.dropSensor) held.reset();
    // Wipes the require and release calls made so far, so that whatever the queue run sends would
    // stand alone.
    older->clearMessages();
    time.queue->runAll();
    EXPECT_THAT(older->messages(), IsEmpty());
    // Gives back the requirement of the last row, so that none stays held on the shared fake.
    if (held) held->setIsEnabled(false);
  }
}

// The 5 s count from the first batch: 4 s, another batch, then 1 s. Had the second batch armed the
// stop anew, it would come at 9 s and the check after 5 s would fail.
TEST_F(LocationSensorTest, BackgroundStopAfterFiveSeconds) {
  enable();
  backgroundStopRequested();
  Recorder<bool> stopped(sensor->isLocationStoppedInBackground());
  batch();
  EXPECT_TRUE(sensor->isBackgroundStopArmed());
  time.advance(4);
  batch();  // still armed: not re-armed, nothing fired
  time.advance(1);
  EXPECT_THAT(stopped.take(), ElementsAre(true));
  EXPECT_THAT(older->messages(), ElementsAre("stopLocationSensor"));

  batch();  // already stopped: the condition fails, so it fires false
  EXPECT_THAT(stopped.take(), ElementsAre(false));
}

// Each batch that fails the condition fires false, even twice in a row with no change between. The
// stop armed by the first batch is gone, so 10 s later nothing has reached the platform sensor.
TEST_F(LocationSensorTest, BatchFailingTheBackgroundConditionCancelsTheStopAndFiresFalse) {
  enable();
  backgroundStopRequested();
  Recorder<bool> stopped(sensor->isLocationStoppedInBackground());
  batch();
  time.advance(3);
  context->setApplicationState(SDKApplicationState::foreground);
  batch();
  batch();
  EXPECT_FALSE(sensor->isBackgroundStopArmed());
  time.advance(10);
  EXPECT_THAT(stopped.values, ElementsAre(false, false));
  EXPECT_THAT(older->messages(), IsEmpty());
}

// Cancelling has to reach further than the timer: at 5 s the tick has already left it and sits in
// the queue. The batch, called directly, gets in first, and the tick must then do nothing.
TEST_F(LocationSensorTest, StopTickAlreadyPostedIsDroppedWhenABatchCancelsIt) {
  enable();
  backgroundStopRequested();
  Recorder<bool> stopped(sensor->isLocationStoppedInBackground());
  batch();
  time.timers.advance(5);  // the tick waits on the graph queue
  context->setApplicationState(SDKApplicationState::foreground);
  batch();  // runs first and cancels the stop
  time.queue->runAll();
  EXPECT_THAT(stopped.values, ElementsAre(false));
  EXPECT_THAT(older->messages(), IsEmpty());
}

// Batches come at 0, 10 and 20 s and the stop at 30 s, so later batches do not push it back, nor
// does failing the background condition cancel it. Once it has fired, a further batch does not arm
// it again.
TEST_F(LocationSensorTest, NativeStopAfterThirtySecondsOncePerLaunch) {
  enable();
  context->setTriggerEngine(TriggerEngine::native);
  Recorder<bool> active(sensor->isLocationServiceActive());
  for (int i = 0; i < 3; ++i) {
    batch();  // each foreground batch fails the background condition
    time.advance(10);
  }
  EXPECT_THAT(active.take(), ElementsAre(false));
  EXPECT_TRUE(sensor->isLocationStoppedAfterLaunched());
  EXPECT_THAT(older->messages(), ElementsAre("stopLocationSensor"));
  batch();
  EXPECT_FALSE(sensor->isNativeStopArmed());
  time.advance(60);
  EXPECT_THAT(active.values, IsEmpty());
}

// The two stops have separate timers: 5 s for the background one, 25 more for the native one at 30
// s. Neither cancels the other, and each sends its own stop call.
TEST_F(LocationSensorTest, NativeStopAndBackgroundStopRunSideBySide) {
  enable();
  context->setTriggerEngine(TriggerEngine::native);
  // This asks for the QL engine in the configuration, yet the test relies on the native engine set
  // just above staying in force.
  backgroundStopRequested();
  Recorder<bool> stopped(sensor->isLocationStoppedInBackground());
  Recorder<bool> active(sensor->isLocationServiceActive());
  batch();
  EXPECT_TRUE(sensor->isNativeStopArmed());
  EXPECT_TRUE(sensor->isBackgroundStopArmed());
  time.advance(5);
  EXPECT_THAT(stopped.take(), ElementsAre(true));
  time.advance(25);
  EXPECT_THAT(active.take(), ElementsAre(false));
  EXPECT_THAT(older->messages(), ElementsAre("stopLocationSensor", "stopLocationSensor"));
}

// The stop is dropped by the next batch that finds another engine; 60 s then pass the 30 s mark
// without the launch stop being recorded.
TEST_F(LocationSensorTest, NativeStopIsCancelledWhenTheEngineLeavesNative) {
  enable();
  context->setTriggerEngine(TriggerEngine::native);
  batch();
  context->setTriggerEngine(TriggerEngine::ql);
  status = AuthorizationStatus::denied;  // keep polling out of the way
  batch();
  EXPECT_FALSE(sensor->isNativeStopArmed());
  time.advance(60);
  EXPECT_FALSE(sensor->isLocationStoppedAfterLaunched());
}

}  // namespace
}  // namespace zanthe
