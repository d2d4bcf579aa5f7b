/*
 * Checks how a beacon sensor's two collections, monitored and detected ranges, are turned into one
 * ranging signal. A test sets a collection on the fake, and the proxy, if enabled, looks at both
 * collections again and fires the result. Enabling by itself fires nothing; a change is needed.
 * Without an executor the result is there at once, while with one it waits for the queue.
 */
#include "signal_processing/sensors/ProxyBeaconSensor.hpp"

#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/FakeBeaconSensor.hpp"
#include "testing/ManualExecutor.hpp"

namespace zanthe {
namespace {

using ::testing::ElementsAre;
using Ranges = QLPBeaconSensor::BeaconRanges;

class ProxyBeaconSensorTest : public ::testing::Test {
 protected:
  void record(ProxyBeaconSensor& proxy) {
    proxy.isRangingForBeacon().subscribe(owner, [this](const bool& v) { fired.push_back(v); });
  }

  std::shared_ptr<FakeBeaconSensor> beacons = std::make_shared<FakeBeaconSensor>();
  SignalOwner owner;
  std::vector<bool> fired;
};

// Both collections must be present and at least one must hold a range. One monitored range with
// the detected ones absent gives false, though the same range beside an empty detected collection
// gives true.
TEST_F(ProxyBeaconSensorTest, RangingWhileEitherCollectionHoldsARange) {
  struct Case {
    const char* name;
    Ranges monitored;
    Ranges detected;
    bool ranging;
  } cases[] = {
      {"both empty", FakeBeaconSensor::ranges(0), FakeBeaconSensor::ranges(0), false},
      {"one monitored", FakeBeaconSensor::ranges(1), FakeBeaconSensor::ranges(0), true},
      {"one detected", FakeBeaconSensor::ranges(0), FakeBeaconSensor::ranges(1), true},
      {"detected absent", FakeBeaconSensor::ranges(1), std::nullopt, false},
      {"monitored absent", std::nullopt, FakeBeaconSensor::ranges(2), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto sensor = std::make_shared<FakeBeaconSensor>();
    sensor->monitoredBeaconRanges().set(c.monitored);
    ProxyBeaconSensor proxy(sensor);
    proxy.setIsEnabled(true);
    // Set after enabling on purpose: this change is what makes the proxy evaluate, and it then
    // takes in the monitored ranges set earlier.
    sensor->detectedBeaconRanges().set(c.detected);
    EXPECT_EQ(proxy.isRangingForBeacon().lastValue(), c.ranging);
  }
}

// The detected range set while off is not lost, only unannounced: the first change after enabling
// finds it and fires true, although that change itself brings an empty collection.
TEST_F(ProxyBeaconSensorTest, SilentUntilAChangeAndAfterSwitchingOff) {
  ProxyBeaconSensor proxy(beacons);
  record(proxy);
  beacons->detectedBeaconRanges().set(FakeBeaconSensor::ranges(1));  // off: unseen
  proxy.setIsEnabled(true);
  EXPECT_TRUE(fired.empty());
  EXPECT_FALSE(proxy.isRangingForBeacon().lastValue());

  beacons->monitoredBeaconRanges().set(FakeBeaconSensor::ranges(0));
  beacons->monitoredBeaconRanges().set(FakeBeaconSensor::ranges(0));  // unchanged still fires
  proxy.setIsEnabled(false);
  beacons->detectedBeaconRanges().set(FakeBeaconSensor::ranges(0));
  EXPECT_THAT(fired, ElementsAre(true, true));
  // The last change emptied the detected ranges, but came after switching off, so the signal keeps
  // its old value.
  EXPECT_EQ(proxy.isRangingForBeacon().lastValue(), true);
}

// A second observation of the same collection would fire twice for one change.
TEST_F(ProxyBeaconSensorTest, SwitchingOnTwiceObservesOnce) {
  ProxyBeaconSensor proxy(beacons);
  record(proxy);
  proxy.setIsEnabled(true);
  proxy.setIsEnabled(true);
  EXPECT_EQ(beacons->monitoredBeaconRanges().observationCount(), 1u);
  EXPECT_EQ(beacons->detectedBeaconRanges().observationCount(), 1u);
  beacons->detectedBeaconRanges().set(FakeBeaconSensor::ranges(1));
  EXPECT_THAT(fired, ElementsAre(true));
}

// The fake is shared and outlives the proxy, so an observation left behind would call into a
// destroyed object at the next change.
TEST_F(ProxyBeaconSensorTest, DestructionEndsTheObservations) {
  {
    ProxyBeaconSensor proxy(beacons);
    proxy.setIsEnabled(true);
  }
  EXPECT_EQ(beacons->monitoredBeaconRanges().observationCount(), 0u);
  EXPECT_EQ(beacons->detectedBeaconRanges().observationCount(), 0u);
}

// With an executor given, a change made elsewhere only posts the reaction, so nothing has fired
// until the queue runs.
TEST_F(ProxyBeaconSensorTest, ChangesOffTheGraphQueueArePostedThere) {
  auto graphQueue = std::make_shared<ManualExecutor>();
  ProxyBeaconSensor proxy(beacons, graphQueue);
  record(proxy);
  proxy.setIsEnabled(true);
  beacons->detectedBeaconRanges().set(FakeBeaconSensor::ranges(1));
  EXPECT_TRUE(fired.empty());
  graphQueue->runAll();
  EXPECT_THAT(fired, ElementsAre(true));

  // A change on the graph queue reacts at once; one posted before switching off is dropped.
  graphQueue->async([&] { beacons->detectedBeaconRanges().set(FakeBeaconSensor::ranges(0)); });
  graphQueue->runAll();
  // Three ranges would fire true. The reaction is already queued when the proxy is switched off,
  // and must check for that when it runs.
  beacons->detectedBeaconRanges().set(FakeBeaconSensor::ranges(3));
  proxy.setIsEnabled(false);
  graphQueue->runAll();
  EXPECT_THAT(fired, ElementsAre(true, false));
}

}  // namespace
}  // namespace zanthe
