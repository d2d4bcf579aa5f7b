// A rule set re-published during a visit: the check-in made just before (or while) the set is
// handed over keeps awaiting its check-out, whether its pending event is stored already, still on
// its way to the store, or failed to save.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "legacy/rules/checkout/QLDwellTime.hpp"
#include "legacy/rules/tests/ZoneWalkRig.hpp"
#include "testing/RecordingCheckInRecorder.hpp"

namespace zanthe {
namespace {

using testing_rules::depotFence;
using testing_rules::doorBeacon;
using testing_rules::notifyWith;
using testing_rules::yardZone;
using testing_rules::ZoneWalkRig;

// Where the check-in's pending event is when the set is handed over; `crossedWhileRestoring`:
// stored, and a fix inside arrives (on another queue) while the restore reads the store.
enum class Save { landed, inFlight, failed, crossedWhileRestoring };

struct HandOverCase {
  const char* name;
  bool beacon;
  Save save;
};

class QLRuleSetHandOver : public ::testing::TestWithParam<HandOverCase> {
 protected:
  // A fresh copy of the same rules each time, as a new download gives.
  QLRuleSet::Rules rules() const {
    if (GetParam().beacon) {
      return {ZoneWalkRig::beaconRule(doorBeacon(), {yardZone(), notifyWith("floor", "2")})};
    }
    return {ZoneWalkRig::fenceRule(depotFence(), {yardZone(), notifyWith("offer", "coffee")})};
  }

  // Hands the set over with the stored records out of sight when the save has not landed.
  template <class Stored>
  void handOver(Stored& stored) {
    if (GetParam().save != Save::inFlight) {
      rig.handOver(rules());
      return;
    }
    auto landing = std::move(stored);
    stored.clear();
    rig.handOver(rules());
    stored = std::move(landing);
  }

  std::vector<std::shared_ptr<const QLBeaconSensorSetting>> door() const {
    return {std::make_shared<QLBeaconSensorSetting>(doorBeacon(), 2)};
  }

  std::shared_ptr<RecordingCheckInRecorder> recorder = std::make_shared<RecordingCheckInRecorder>();
  ZoneWalkRig rig{recorder};
};

TEST_P(QLRuleSetHandOver, TheVisitChecksInOnceAndOutOnceWithItsDwell) {
  const auto& c = GetParam();
  rig.setRules(rules());
  if (!c.beacon) {
    if (c.save == Save::failed) recorder->failNextSaves(1);
    rig.walk({-400.0, -200.0, 0.0});  // in at the third fix
    // A check-in whose store transaction failed is not posted until a retry stores it.
    ASSERT_EQ(recorder->checkIns.size(), c.save == Save::failed ? 0u : 1u);
    if (c.save == Save::crossedWhileRestoring) recorder->whileReading = [this] { rig.walk(10.0); };
    handOver(recorder->stored);
    // Moving about inside: the tracker refreshes and the new set's rule crosses again.
    rig.walk({20.0, 40.0, 10.0, 30.0, 0.0, 25.0});
    EXPECT_EQ(recorder->checkIns.size(), 1u);
    EXPECT_TRUE(rig.fenceManager->isFenceCheckedIn(*depotFence()));
    EXPECT_EQ(recorder->storedCount(), 1u);  // a failed save is retried at the next crossing,
                                              // and its entry posted then
    rig.walk({300.0, 400.0, 500.0, 600.0, 700.0, 800.0, 900.0});
    ASSERT_EQ(recorder->checkOuts.size(), 1u);
    // In at minute 2, out at the fifth clear fix.
    const int inside = c.save == Save::crossedWhileRestoring ? 7 : 6;
    EXPECT_EQ(recorder->checkOuts[0].dwellTime, 60.0 * (inside + 5));
    EXPECT_EQ(recorder->checkOuts[0].spatialObjectId, recorder->checkIns[0].fenceId());
    EXPECT_EQ(recorder->storedCount(), 0u);
  } else {
    rig.walk(0.0);
    rig.sight({{testing_rules::kBeaconUuid, 1, 7, 2}}, door());
    ASSERT_EQ(rig.beaconRecorder->checkIns.size(), 1u);
    handOver(rig.beaconRecorder->stored);
    for (int i = 0; i < 3; ++i) {
      rig.walk(0.0);
      rig.sight({{testing_rules::kBeaconUuid, 1, 7, 2}}, door());
    }
    EXPECT_EQ(rig.beaconRecorder->checkIns.size(), 1u);
    EXPECT_TRUE(rig.beaconManager->isBeaconCheckedIn(*doorBeacon()));
    rig.sight({}, {});
    ASSERT_EQ(rig.beaconRecorder->checkOuts.size(), 1u);
    const auto& lost = rig.beaconRecorder->checkOuts[0];
    ASSERT_FALSE(lost.locations.empty());
    EXPECT_EQ(lost.dwellTime, QLDwellSeconds(rig.beaconRecorder->checkIns[0].entryTimestamp,
                                             lost.locations.back().timestamp));
    EXPECT_GT(lost.dwellTime, 0.0);
  }
  // The host heard one check-in and one check-out.
  EXPECT_EQ(rig.host->take().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Saves, QLRuleSetHandOver,
    ::testing::Values(HandOverCase{"FenceStored", false, Save::landed},
                      HandOverCase{"FenceSaveStillOnItsWay", false, Save::inFlight},
                      HandOverCase{"FenceSaveFailed", false, Save::failed},
                      HandOverCase{"FenceCrossedWhileRestoring", false,
                                   Save::crossedWhileRestoring},
                      HandOverCase{"BeaconStored", true, Save::landed},
                      HandOverCase{"BeaconSaveStillOnItsWay", true, Save::inFlight}),
    [](const auto& info) { return info.param.name; });

// A fence that left the new set while its check-in was still unsaved is checked out at once,
// as a stored one would be, and nothing of it is held afterwards.
TEST(QLRuleSetHandOverGone, AnUnsavedCheckInWhoseFenceLeftIsCheckedOut) {
  auto recorder = std::make_shared<RecordingCheckInRecorder>();
  ZoneWalkRig rig(recorder);
  rig.setRules({ZoneWalkRig::fenceRule(depotFence(), {yardZone()})});
  rig.walk({-400.0, 0.0});
  ASSERT_EQ(recorder->checkIns.size(), 1u);
  recorder->stored.clear();  // not landed
  rig.handOver({ZoneWalkRig::beaconRule(doorBeacon(), {yardZone()})});
  EXPECT_EQ(recorder->checkOuts.size(), 1u);
  EXPECT_FALSE(rig.fenceManager->isCheckOutPending().get());
}

}  // namespace
}  // namespace zanthe
