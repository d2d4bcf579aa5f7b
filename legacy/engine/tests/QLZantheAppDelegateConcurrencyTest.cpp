#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "legacy/engine/QLZantheAppDelegate.hpp"
#include "testing/FakeAccelerometer.hpp"
#include "testing/FakeBattery.hpp"
#include "testing/FakeBeaconSensor.hpp"
#include "testing/ImmediateExecutor.hpp"
#include "testing/TestSdkContext.hpp"

namespace zanthe {
namespace {

// Detected beacons change on the sensors thread while the main thread moves the application
// between background and foreground. Once the application is back in the foreground, no late
// delivery may take the keep-awake requirement again.
TEST(QLZantheAppDelegateConcurrencyTest, ForegroundReleasesKeepAwakeWhateverBeaconsDo) {
  auto beacons = std::make_shared<FakeBeaconSensor>();
  auto accelerometer = std::make_shared<QLCMAccelerometerSensor>(
      std::make_shared<FakeAccelerometer>(), std::make_shared<ImmediateExecutor>());
  QLZantheAppDelegate::Environment environment;
  environment.context = makeTestSdkContext(Uuid::random());
  environment.beaconSensor = beacons;
  environment.accelerometer = accelerometer;
  environment.battery = std::make_shared<FakeBattery>();
  environment.openLocalStore = [] { return std::expected<void, Error>(); };
  environment.hostInfo = nlohmann::json::object();
  environment.installRef = [] { return std::string("ref"); };
  QLZantheAppDelegate delegate(nullptr, environment);

  std::atomic<bool> done{false};
  std::thread sensors([&] {
    for (std::size_t i = 0; !done.load(); ++i) {
      beacons->detectedBeaconRanges().set(FakeBeaconSensor::ranges(i % 3));
    }
  });
  int heldAfterForeground = 0;
  for (int round = 0; round < 300; ++round) {
    delegate.didEnterBackground();
    delegate.willEnterForeground();
    if (delegate.holdsKeepAwakeAccelerometerRequirement()) ++heldAfterForeground;
  }
  done.store(true);
  sensors.join();
  EXPECT_EQ(heldAfterForeground, 0);
  EXPECT_FALSE(delegate.holdsKeepAwakeAccelerometerRequirement());
  EXPECT_FALSE(accelerometer->enabled());
  EXPECT_EQ(beacons->detectedBeaconRanges().observationCount(), 0u);
}

}  // namespace
}  // namespace zanthe
