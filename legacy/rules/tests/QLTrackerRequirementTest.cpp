#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "legacy/rules/geometry/QLCircle.hpp"
#include "legacy/rules/tracking/QLBeaconTracker.hpp"
#include "legacy/rules/tracking/QLNativeFenceTracker.hpp"
#include "legacy/rules/tracking/QLRuleFenceTracker.hpp"
#include "testing/FakeBeaconSensor.hpp"
#include "testing/ManualExecutor.hpp"
#include "testing/RecordingEnableable.hpp"

namespace zanthe {
namespace {

using ::testing::ElementsAre;

// Each sensor is a RecordingEnableable: the real requirement over a switch that records changes.
using Sensors = std::vector<std::shared_ptr<RecordingEnableable>>;

// One tracker over its sensors, seen through the protocols the engine drives it with; `tokens`
// reads the token it holds on each sensor, in the order of the sensors.
struct Tracker {
  std::shared_ptr<void> object;
  QLPRequisitionable* requisitionable;
  QLPEnableable* enableable;
  std::function<std::vector<std::shared_ptr<QLRequirementToken>>()> tokens;
};

struct TrackerKind {
  const char* name;
  std::size_t sensorCount;  // location first, then the beacon or region monitoring sensor
  std::function<Tracker(const Sensors&)> make;
};

template <class T>
Tracker seen(std::shared_ptr<T> tracker,
             std::function<std::vector<std::shared_ptr<QLRequirementToken>>(const T&)> tokens) {
  auto* raw = tracker.get();
  return Tracker{tracker, raw, raw, [raw, tokens] { return tokens(*raw); }};
}

const TrackerKind kKinds[] = {
    {"FenceTracker", 1,
     [](const Sensors& s) {
       return seen<QLRuleFenceTracker>(
           std::make_shared<QLRuleFenceTracker>(
               nullptr, QLRuleFenceTracker::Settings{.queue = std::make_shared<ManualExecutor>(),
                                                     .locationSensorAccess = s[0]}),
           [](const auto& t) { return std::vector{t.locationSensorRequirementToken()}; });
     }},
    {"BeaconTracker", 2,
     [](const Sensors& s) {
       return seen<QLBeaconTracker>(
           std::make_shared<QLBeaconTracker>(
               std::make_shared<FakeBeaconSensor>(),
               QLBeaconTracker::Settings{.queue = std::make_shared<ManualExecutor>(),
                                         .locationSensorAccess = s[0],
                                         .beaconSensorAccess = s[1]}),
           [](const auto& t) {
             return std::vector{t.locationSensorRequirementToken(),
                                t.beaconSensorRequirementToken()};
           });
     }},
    {"NativeFenceTracker", 2,
     [](const Sensors& s) {
       return seen<QLNativeFenceTracker>(
           std::make_shared<QLNativeFenceTracker>(
               nullptr, QLNativeFenceTracker::Settings{.queue = std::make_shared<ManualExecutor>(),
                                                       .regionMonitoringSensorAccess = s[1],
                                                       .locationSensorAccess = s[0]}),
           [](const auto& t) {
             return std::vector{t.locationSensorRequirementToken(),
                                t.regionMonitoringSensorRequirementToken()};
           });
     }},
};

class QLTrackerRequirementTest : public ::testing::TestWithParam<TrackerKind> {
 protected:
  Sensors makeSensors() const {
    Sensors sensors;
    for (std::size_t i = 0; i < GetParam().sensorCount; ++i)
      sensors.push_back(std::make_shared<RecordingEnableable>());
    return sensors;
  }

  // Every sensor runs (or not) as `on`, and the tracker holds a live token on each exactly then.
  static void expectSensors(const Sensors& sensors, const Tracker& tracker, bool on) {
    const auto tokens = tracker.tokens();
    ASSERT_EQ(tokens.size(), sensors.size());
    for (std::size_t i = 0; i < sensors.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(sensors[i]->on, on);
      EXPECT_EQ(sensors[i]->access().heldCount(), on ? 1u : 0u);
      EXPECT_EQ(tokens[i] != nullptr, on);
      if (on) {
        EXPECT_TRUE(sensors[i]->hasRequirement(tokens[i]));
      }
    }
  }
};

TEST_P(QLTrackerRequirementTest, HoldsItsSensorsExactlyWhileSomebodyRequiresIt) {
  const auto sensors = makeSensors();
  auto tracker = GetParam().make(sensors);
  expectSensors(sensors, tracker, false);

  auto first = tracker.requisitionable->requireEnablement();
  auto second = tracker.requisitionable->requireEnablement();
  EXPECT_TRUE(tracker.enableable->enabled());
  EXPECT_TRUE(tracker.requisitionable->hasRequirement(first));
  expectSensors(sensors, tracker, true);

  tracker.requisitionable->releaseRequirement(first);
  tracker.requisitionable->releaseRequirement(first);  // again: nothing more
  EXPECT_TRUE(tracker.enableable->enabled());
  EXPECT_FALSE(tracker.requisitionable->hasRequirement(first));
  expectSensors(sensors, tracker, true);

  tracker.requisitionable->releaseRequirement(second);
  EXPECT_FALSE(tracker.enableable->enabled());
  expectSensors(sensors, tracker, false);

  // Each sensor was switched on once and off once, however often the tracker was required.
  for (const auto& sensor : sensors) EXPECT_THAT(sensor->switches, ElementsAre(true, false));
}

TEST_P(QLTrackerRequirementTest, SwitchingDirectlyTakesAndGivesBackTheSameTokens) {
  const auto sensors = makeSensors();
  auto tracker = GetParam().make(sensors);
  tracker.enableable->setEnabled(true);
  const auto held = tracker.tokens();
  tracker.enableable->setEnabled(true);  // already on: no second token
  EXPECT_EQ(tracker.tokens(), held);
  expectSensors(sensors, tracker, true);
  tracker.enableable->setEnabled(false);
  tracker.enableable->setEnabled(false);
  expectSensors(sensors, tracker, false);
  for (std::size_t i = 0; i < sensors.size(); ++i)
    EXPECT_FALSE(sensors[i]->hasRequirement(held[i]));
}

TEST_P(QLTrackerRequirementTest, ATrackerThatGoesWhileEnabledGivesItsTokensBack) {
  const auto sensors = makeSensors();
  auto tracker = GetParam().make(sensors);
  auto token = tracker.requisitionable->requireEnablement();
  expectSensors(sensors, tracker, true);
  tracker = Tracker{};
  for (const auto& sensor : sensors) {
    EXPECT_FALSE(sensor->on);
    EXPECT_EQ(sensor->access().heldCount(), 0u);
  }
}

// The engine requires all three trackers over one location sensor: it runs while any of them is
// enabled and stops only with the last.
TEST_P(QLTrackerRequirementTest, ASharedSensorRunsUntilTheLastTrackerLetsGo) {
  auto sensors = makeSensors();
  auto shared = sensors[0];
  auto tracker = GetParam().make(sensors);
  auto other = kKinds[0].make({shared});
  auto token = tracker.requisitionable->requireEnablement();
  auto otherToken = other.requisitionable->requireEnablement();
  EXPECT_EQ(shared->access().heldCount(), 2u);
  tracker.requisitionable->releaseRequirement(token);
  EXPECT_TRUE(shared->on);
  other.requisitionable->releaseRequirement(otherToken);
  EXPECT_FALSE(shared->on);
  EXPECT_THAT(shared->switches, ElementsAre(true, false));
}

TEST_P(QLTrackerRequirementTest, WithoutSensorsItIsRequisitionableAlone) {
  auto tracker = GetParam().make(Sensors(GetParam().sensorCount));
  auto token = tracker.requisitionable->requireEnablement();
  EXPECT_TRUE(tracker.enableable->enabled());
  for (const auto& held : tracker.tokens()) EXPECT_EQ(held, nullptr);
  tracker.requisitionable->releaseRequirement(token);
  EXPECT_FALSE(tracker.enableable->enabled());
}

INSTANTIATE_TEST_SUITE_P(Trackers, QLTrackerRequirementTest, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// The engine switches the region monitoring sensor off while it hands over a rule set; the native
// tracker, receiving the set while enabled, has the sensor run again over the new fences.
TEST(QLNativeFenceTrackerRequirement, ANewRuleSetHasTheSwitchedOffRegionSensorRunAgain) {
  auto location = std::make_shared<RecordingEnableable>();
  auto regions = std::make_shared<RecordingEnableable>();
  auto tracker = std::make_shared<QLNativeFenceTracker>(
      nullptr, QLNativeFenceTracker::Settings{.queue = std::make_shared<ManualExecutor>(),
                                              .regionMonitoringSensorAccess = regions,
                                              .locationSensorAccess = location});
  auto token = tracker->requireEnablement();
  const std::vector<std::shared_ptr<QLRuleFence>> fences{std::make_shared<QLRuleFence>(
      "f", "f", QLFence::kHighAccuracy, std::make_shared<QLCircle>(QLPoint(10.0, 50.0), 50))};

  struct Step {
    const char* name;
    bool switchedOffFirst;
    bool withFences;
    bool regionsOn;
  };
  const Step steps[] = {
      {"new fences", true, true, true},
      {"no rule set: left off", true, false, false},
      {"fences again", false, true, true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.switchedOffFirst) regions->setEnabled(false);
    tracker->setFences(step.withFences ? fences : std::vector<std::shared_ptr<QLRuleFence>>{});
    EXPECT_EQ(regions->on, step.regionsOn);
    EXPECT_EQ(regions->access().heldCount(), 1u);
    EXPECT_TRUE(regions->hasRequirement(tracker->regionMonitoringSensorRequirementToken()));
    EXPECT_TRUE(location->on);
  }

  // Disabled, a new rule set leaves the sensors alone.
  tracker->releaseRequirement(token);
  const auto switches = regions->switches.size();
  tracker->setFences(fences);
  EXPECT_FALSE(regions->on);
  EXPECT_EQ(regions->switches.size(), switches);
}

}  // namespace
}  // namespace zanthe
