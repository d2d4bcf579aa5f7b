/*
 * Lets two threads change one beacon sensor's detected collection at the same time and then counts
 * what survived. One thread only adds beacons, the other adds and at once removes its own. The ids
 * of the two never overlap, so the expected result does not depend on how the threads interleave.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "legacy/engine/QLCoreLocationBeaconSensor.hpp"
#include "platform/LocationSimulator.hpp"
#include "testing/ManualExecutor.hpp"
#include "testing/ManualTimerService.hpp"

namespace zanthe {
namespace {

std::shared_ptr<const QLBeacon> beacon(const std::string& id, int minor) {
  return std::make_shared<QLBeacon>(id, id, "2F234454-CF6D-4A0F-ADF2-F4911BA9FFA6", 1, minor);
}

// The sensors queue detects beacons while the engine queue drops others: no detection is lost
// and none dropped comes back.
TEST(QLCoreLocationBeaconSensorConcurrencyTest, DetectionsAndRemovalsFromTwoQueuesAllHold) {
  constexpr int kRounds = 2000;
  ManualTimerService timers;
  auto mainQueue = std::make_shared<ManualExecutor>("main");
  auto sim =
      LocationSimulator::create(timers, mainQueue, std::make_shared<LocationAuthorization>());
  auto sensor =
      std::make_shared<QLCoreLocationBeaconSensor>(sim, timers, mainQueue, [] { return "ref"; });

  std::thread sensors([&] {
    for (int i = 0; i < kRounds; ++i) sensor->setDetectedRange(2, beacon(fmt::format("d{}", i), i));
  });
  std::thread engine([&] {
    // If one thread wrote back a collection built from an outdated copy, the other's change would
    // vanish: a "d" id would be lost or an "r" id would be back.
    for (int i = 0; i < kRounds; ++i) {
      // Minors from 2000 to 3999 keep these beacons apart from the other thread's 0 to 1999.
      const auto gone = beacon(fmt::format("r{}", i), kRounds + i);
      sensor->setDetectedRange(3, gone);
      sensor->removeBeaconDetection({std::make_shared<const QLBeaconSensorSetting>(gone, 3)});
    }
  });
  sensors.join();
  engine.join();

  // Read only after both joins, when nothing changes the collection any more.
  std::set<std::string> detected;
  for (const auto& range :
       sensor->detectedBeaconRanges().get().value_or(QLPBeaconSensor::BeaconRanges::value_type{}))
    detected.insert(*range->beacon()->ID());
  int lost = 0;
  int back = 0;
  for (int i = 0; i < kRounds; ++i) {
    lost += detected.contains(fmt::format("d{}", i)) ? 0 : 1;
    back += detected.contains(fmt::format("r{}", i)) ? 1 : 0;
  }
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(back, 0);
}

}  // namespace
}  // namespace zanthe
