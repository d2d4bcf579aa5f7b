#include "legacy/engine/QLAccuracyRequirement.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "legacy/engine/QLCoreLocationSensor.hpp"
#include "platform/LocationSimulator.hpp"
#include "testing/ManualExecutor.hpp"
#include "testing/ManualTimerService.hpp"

namespace zanthe {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The location sensor over a simulator; what the simulator was asked is the end result.
class QLAccuracyRequirementTest : public ::testing::Test {
 protected:
  ManualTimerService timers;
  std::shared_ptr<ManualExecutor> main = std::make_shared<ManualExecutor>("main");
  std::shared_ptr<LocationSimulator> sim =
      LocationSimulator::create(timers, main, std::make_shared<LocationAuthorization>());
  QLCoreLocationSensor sensor{sim, main};
};

TEST_F(QLAccuracyRequirementTest, TokensDriveTheDesiredAccuracyAndTheUpdates) {
  enum class Op { require, enablement, update, release };
  struct Step {
    Op op;
    const char* token;
    double accuracy;
    double desired;  // the simulator's desired accuracy afterwards
    bool updating;
  };
  const Step steps[] = {
      {Op::require, "host", 100, 100, true},
      {Op::require, "graph", 3000, 100, true},       // a coarser wish changes nothing
      {Op::update, "graph", 10, 10, true},           // the finest wish wins
      {Op::update, "graph", -1, 5, true},            // "best" asks for the finest bound
      {Op::update, "host", 1, 5, true},              // below the finest bound: clamped
      {Op::release, "graph", 0, 5, true},            // host's 1 m, clamped
      {Op::update, "host", 5000, 3000, true},        // above the coarsest bound: clamped
      {Op::require, "poller", kNaN, 3000, true},     // not a number: no accuracy
      {Op::enablement, "keepAwake", 0, 3000, true},  // no wish at all
      {Op::release, "host", 0, 3000, true},
      {Op::release, "poller", 0, 3000, true},
      {Op::release, "poller", 0, 3000, true},      // again: nothing
      {Op::update, "poller", 20, 3000, true},      // a released token is ignored
      {Op::release, "keepAwake", 0, 3000, false},  // the last token stops the updates
      {Op::require, "host", 50, 50, true},         // and a new one starts them at its accuracy
  };
  std::map<std::string, std::shared_ptr<QLRequirementToken>> tokens;
  for (const auto& step : steps) {
    SCOPED_TRACE(::testing::Message() << step.token << " " << step.accuracy);
    switch (step.op) {
      case Op::require:
        tokens[step.token] = sensor.requireWithAccuracy(step.accuracy);
        break;
      case Op::enablement:
        tokens[step.token] = sensor.requireEnablement();
        break;
      case Op::update:
        sensor.updateRequirement(tokens[step.token], step.accuracy);
        break;
      case Op::release:
        sensor.releaseRequirement(tokens[step.token]);
        break;
    }
    main->runAll();
    EXPECT_EQ(sim->desiredAccuracy(), step.desired);
    EXPECT_EQ(sim->isUpdatingLocation(), step.updating);
  }
}

TEST_F(QLAccuracyRequirementTest, TheFirstTokenSetsTheAccuracyBeforeUpdatesStart) {
  // Both calls reach the main queue; the accuracy comes first, so the very first fix is asked for
  // at the wished accuracy.
  auto token = sensor.requireWithAccuracy(25);
  ASSERT_EQ(main->pendingCount(), 2u);
  main->runNext();
  EXPECT_EQ(sim->desiredAccuracy(), 25);
  EXPECT_FALSE(sim->isUpdatingLocation());
  main->runNext();
  EXPECT_TRUE(sim->isUpdatingLocation());
  sensor.releaseRequirement(token);
}

TEST_F(QLAccuracyRequirementTest, WishesAreAnsweredPerToken) {
  auto a = sensor.requireWithAccuracy(100);
  auto b = sensor.requireEnablement();
  EXPECT_TRUE(sensor.hasRequirement(a));
  EXPECT_EQ(sensor.requiredAccuracy(a), 100);
  EXPECT_EQ(sensor.requiredAccuracy(b), QLCoreLocation_MinimumAccuracy);
  sensor.updateRequirement(b, 40);  // an enablement token may gain a wish
  EXPECT_EQ(sensor.requiredAccuracy(b), 40);
  EXPECT_EQ(sensor.access().chosenAccuracy(), 40);
  sensor.releaseRequirement(a);
  EXPECT_FALSE(sensor.hasRequirement(a));
  EXPECT_EQ(sensor.requiredAccuracy(a), QLCoreLocation_MinimumAccuracy);
  EXPECT_FALSE(sensor.hasRequirement(nullptr));
  sensor.releaseRequirement(nullptr);
  EXPECT_TRUE(sensor.enabled());
  sensor.releaseRequirement(b);
  EXPECT_FALSE(sensor.enabled());
}

}  // namespace
}  // namespace zanthe
