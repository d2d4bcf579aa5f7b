#include <gtest/gtest.h>

// GCC 12 at -O3 takes the inactive member of a std::expected for uninitialized (a false positive
// of its flow analysis).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <algorithm>
#include <map>
#include <atomic>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "legacy/rules/checkout/QLRuleFenceCheckOutManager.hpp"
#include "legacy/rules/checkout/QLTriggerCheckInRecorder.hpp"
#include "legacy/rules/geometry/QLCircle.hpp"
#include "legacy/rules/tests/ZoneWalkRig.hpp"
#include "network/tests/EventDeliveryRig.hpp"
#include "testing/CapturingLogMsg.hpp"

namespace zanthe {
namespace {

using testing_support::pumpUntil;

constexpr double kLon = 10.0;
constexpr double kLat = 50.0;

std::shared_ptr<AppState> appState() {
  return std::make_shared<AppState>(0.5, Date::fromUnixTime(1554114030.0), "always",
                                    std::vector<std::string>{}, "foreground");
}

// How the event API is unreachable while the device walks through the fence.
enum class Outage { none, backendUnavailable, offline };

// The rule evaluator firing the zone's check-in action, the check-out manager and the fence
// tracker over the real recorder, a SQLite store in a temporary folder and the event API client
// posting to a local backend.
class CheckInPipeline {
 public:
  CheckInPipeline() {
    QLLogMsg::setSharedLogMsg(log_);
    backend_->setHandler(LocalBackend::kEventPath, [this](const BackendRequest&) {
      return BackendReply{.status = unavailable_ ? 503 : 200, .body = ""};
    });
    zones_.setRules({testing_rules::ZoneWalkRig::fenceRule(fence_, {testing_rules::yardZone()})});
  }

  ~CheckInPipeline() { QLLogMsg::setSharedLogMsg(previousLog_); }

  void setOutage(Outage outage) {
    unavailable_ = outage == Outage::backendUnavailable;
    network_->setConnection(outage == Outage::offline ? ReachabilityConnection::none
                                                      : ReachabilityConnection::wifi);
  }

  // A fix `east` metres east of the fence's centre, a minute after the previous one.
  void walk(double east) { zones_.walk(east); }

  // Lets the posts run, moving the retry timers on, until the backend has `count` requests
  // since it came back or nothing is left to do.
  void deliver(std::size_t count) {
    for (int step = 0; step < 1000 && accepted() < count; ++step) {
      pumpUntil([&] { return accepted() >= count || timers_.armedCount() > 0; });
      if (accepted() >= count) break;
      if (auto next = timers_.nextFireIn()) timers_.advance(*next);
    }
    pumpUntil([] { return MainQueue::shared()->runUntilIdle() == 0; });
  }

  std::size_t accepted() {
    return backend_->received(LocalBackend::kEventPath).size() - rejectedBefore_;
  }
  void backendBack() {
    rejectedBefore_ = backend_->received(LocalBackend::kEventPath).size();
    setOutage(Outage::none);
  }

  std::size_t stored(const std::string& entity) { return rig_.stored(entity); }

  std::shared_ptr<QLLogMsg> previousLog_ = QLLogMsg::sharedLogMsg();
  std::shared_ptr<CapturingLogMsg> log_ = std::make_shared<CapturingLogMsg>();
  testing_support::EventDeliveryRig rig_;
  std::shared_ptr<ManualClock>& clock_ = rig_.clock;
  std::unique_ptr<LocalBackend>& backend_ = rig_.backend;
  std::shared_ptr<FakeNetwork>& network_ = rig_.network;
  ManualTimerService& timers_ = rig_.timers;
  std::shared_ptr<QLTriggerCheckInRecorder> recorder_ = std::make_shared<QLTriggerCheckInRecorder>(
      rig_.manager, rig_.controller, *clock_,
      QLTriggerCheckInRecorder::Settings{.metadata = {}, .appState = appState});
  std::shared_ptr<QLRuleFence> fence_ = testing_rules::depotFence();
  testing_rules::ZoneWalkRig zones_{recorder_, clock_};
  std::shared_ptr<QLRuleFenceCheckOutManager>& manager_ = zones_.fenceManager;
  std::atomic<bool> unavailable_ = false;
  std::size_t rejectedBefore_ = 0;
};

struct WalkCase {
  const char* name;
  Outage outage;
};

class QLTriggerCheckInWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(QLTriggerCheckInWalk, DeliversOneEntryAndOneExitThroughTheFence) {
  CheckInPipeline p;
  p.setOutage(GetParam().outage);
  for (double east : {-400.0, -200.0, 0.0, 20.0, 40.0}) p.walk(east);
  EXPECT_EQ(p.zones_.host->take().size(), 1u);
  EXPECT_EQ(p.stored(PendingEvent::kEntityName), 1u);

  for (double east : {300.0, 400.0, 500.0, 600.0, 700.0, 800.0, 900.0}) p.walk(east);
  const auto told = p.zones_.host->take();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("out fence Depot"), std::string::npos) << told[0];
  EXPECT_NE(told[0].find("minutes=7"), std::string::npos) << told[0];
  pumpUntil([] { return MainQueue::shared()->runUntilIdle() == 0; });
  EXPECT_EQ(p.stored(PendingEvent::kEntityName), 0u);

  if (GetParam().outage == Outage::backendUnavailable) {
    // Both were refused once; both wait in the store for their retry.
    p.deliver(2);
  }
  if (GetParam().outage != Outage::none) {
    pumpUntil([] { return MainQueue::shared()->runUntilIdle() == 0; });
    EXPECT_EQ(p.stored(TriggerEventNotification::kEntityName), 2u);
    p.backendBack();
  }
  p.deliver(2);
  const auto received = p.backend_->received(LocalBackend::kEventPath);
  ASSERT_GE(received.size(), 2u);
  std::vector<std::string> types;
  std::string chain;
  for (std::size_t i = received.size() - p.accepted(); i < received.size(); ++i) {
    const auto body = json::parse(received[i].body).value();
    types.push_back(body["notificationType"].get<std::string>());
    if (chain.empty()) chain = body["triggerChainId"].get<std::string>();
    EXPECT_EQ(body["triggerChainId"].get<std::string>(), chain);
    EXPECT_EQ(body["zoneInfo"]["name"].get<std::string>(), "Yard");
  }
  std::sort(types.begin(), types.end());
  EXPECT_EQ(types, (std::vector<std::string>{"entry", "exit"}));
  if (GetParam().outage == Outage::none) {
    const auto lines = p.log_->take();
    const auto posted = std::count_if(lines.begin(), lines.end(), [](const auto& line) {
      return line.severity == 0 &&
             line.message.starts_with("TriggerEventNotification has been posted successfuly.\n");
    });
    EXPECT_EQ(posted, 1) << "one line for the entry the check-in posted";
  }
  // Each row goes once the backend's answer is in.
  EXPECT_TRUE(pumpUntil([&] { return p.stored(TriggerEventNotification::kEntityName) == 0; }));
}

INSTANTIATE_TEST_SUITE_P(Outages, QLTriggerCheckInWalk,
                         ::testing::Values(WalkCase{"BackendUp", Outage::none},
                                           WalkCase{"BackendUnavailable",
                                                    Outage::backendUnavailable},
                                           WalkCase{"NetworkDown", Outage::offline}),
                         [](const auto& info) { return info.param.name; });

TEST(QLTriggerCheckInBeacon, DeliversTheEntryAndExitOfABeaconUnderOneChain) {
  CheckInPipeline p;
  testing_rules::ZoneWalkRig beacons(p.recorder_, p.clock_, p.recorder_);
  const auto door = testing_rules::doorBeacon();
  beacons.setRules({testing_rules::ZoneWalkRig::beaconRule(door, {testing_rules::yardZone()})});
  beacons.walk(0.0);
  beacons.sight({{testing_rules::kBeaconUuid, 1, 7, 2}},
                {std::make_shared<QLBeaconSensorSetting>(door, 2)});
  EXPECT_EQ(p.stored(PendingEvent::kEntityName), 1u);
  EXPECT_TRUE(beacons.beaconManager->isBeaconCheckedIn(*door));
  // The fence side never takes the beacon's row.
  EXPECT_TRUE(p.recorder_->storedPendingEvents().empty());

  beacons.walk(0.0);
  beacons.sight({}, {});
  p.deliver(2);
  EXPECT_TRUE(pumpUntil([&] { return p.stored(PendingEvent::kEntityName) == 0; }));
  const auto received = p.backend_->received(LocalBackend::kEventPath);
  ASSERT_EQ(received.size(), 2u);
  std::vector<std::string> types;
  std::set<std::string> chains;
  for (const auto& request : received) {
    const auto body = json::parse(request.body).value();
    types.push_back(body["notificationType"].get<std::string>());
    chains.insert(body["triggerChainId"].get<std::string>());
    EXPECT_EQ(body["zoneInfo"]["name"].get<std::string>(), "Yard");
  }
  std::sort(types.begin(), types.end());
  EXPECT_EQ(types, (std::vector<std::string>{"entry", "exit"}));
  EXPECT_EQ(chains.size(), 1u);
  // Each row goes once the backend's answer is in; nothing is left to run after the test.
  EXPECT_TRUE(pumpUntil([&] { return p.stored(TriggerEventNotification::kEntityName) == 0; }));
  pumpUntil([] { return MainQueue::shared()->runUntilIdle() == 0; });
}

TEST(QLTriggerCheckInRestore, FenceAndBeaconRecordsAreRestoredEachByItsOwnSide) {
  CheckInPipeline p;
  Location fix;
  fix.coordinate = {kLat, kLon};
  fix.timestamp = p.clock_->now();
  const QLPendingCheckIn fence{.checkInId = Uuid::random().toString(),
                               .fence = p.fence_,
                               .zoneId = "z-1",
                               .zoneName = "Yard",
                               .entryTimestamp = p.clock_->now(),
                               .lastLocation = fix};
  const QLPendingBeaconCheckIn beacon{.checkInId = Uuid::random().toString(),
                                      .beacon = testing_rules::doorBeacon(),
                                      .zoneId = "z-2",
                                      .zoneName = "Lobby",
                                      .entryTimestamp = p.clock_->now(),
                                      .proximity = 3,
                                      .lastLocation = fix};
  const auto fenceSaved = p.recorder_->storePendingEvent(fence);
  ASSERT_TRUE(fenceSaved.has_value()) << fenceSaved.error().localizedDescription;
  const auto beaconSaved = p.recorder_->storePendingBeaconEvent(beacon);
  ASSERT_TRUE(beaconSaved.has_value()) << beaconSaved.error().localizedDescription;

  QLTriggerCheckInRecorder restarted(p.rig_.manager, p.rig_.controller, *p.clock_);
  const auto fences = restarted.storedPendingEvents();
  ASSERT_EQ(fences.size(), 1u);
  ASSERT_TRUE(fences[0].has_value());
  EXPECT_EQ(fences[0]->checkInId, fence.checkInId);
  const auto beacons = restarted.storedPendingBeaconEvents();
  ASSERT_EQ(beacons.size(), 1u);
  ASSERT_TRUE(beacons[0].has_value());
  const QLPendingBeaconCheckIn& back = *beacons[0];
  EXPECT_EQ(back.checkInId, beacon.checkInId);
  EXPECT_EQ(back.beaconId(), "b-1");
  EXPECT_EQ(back.beaconName(), "Door");
  EXPECT_EQ(back.beacon->uuid(), testing_rules::kBeaconUuid);
  EXPECT_EQ(back.beacon->major(), 1);
  EXPECT_EQ(back.beacon->minor(), 7);
  EXPECT_EQ(back.proximity, 3);
  EXPECT_EQ(back.zoneId, "z-2");
  EXPECT_EQ(back.zoneName, "Lobby");
}

// A stored check-in read back after a restart, and one that cannot be stored.
TEST(QLTriggerCheckInRestore, AStoredCheckInIsRebuiltAndChecksOutWhenItsFenceIsGone) {
  CheckInPipeline p;
  Location fix;
  fix.coordinate = {kLat, kLon};
  fix.horizontalAccuracy = 20.0;
  fix.timestamp = p.clock_->now();
  const QLPendingCheckIn pending{.checkInId = Uuid::random().toString(),
                                 .fence = p.fence_,
                                 .zoneId = "z-1",
                                 .zoneName = "Yard",
                                 .entryTimestamp = fix.timestamp,
                                 .lastLocation = fix};
  ASSERT_TRUE(p.recorder_->storePendingEvent(pending).has_value());

  QLTriggerCheckInRecorder restarted(p.rig_.manager, p.rig_.controller, *p.clock_);
  auto records = restarted.storedPendingEvents();
  ASSERT_EQ(records.size(), 1u);
  ASSERT_TRUE(records[0].has_value()) << records[0].error().localizedDescription;
  const QLPendingCheckIn& back = *records[0];
  EXPECT_EQ(back.checkInId, pending.checkInId);
  EXPECT_EQ(back.fenceId(), "f-1");
  EXPECT_EQ(back.fenceName(), "Depot");
  EXPECT_EQ(back.fence->accuracy(), QLFence::kHighAccuracy);
  const auto* circle = dynamic_cast<const QLCircle*>(back.fence->geometry().get());
  ASSERT_NE(circle, nullptr);
  EXPECT_TRUE(circle->isEqualToCircle(QLCircle(QLPoint(kLon, kLat), 100.0)));
  EXPECT_EQ(back.zoneId, "z-1");
  EXPECT_EQ(back.zoneName, "Yard");
  EXPECT_EQ(back.entryTimestamp, fix.timestamp);
  ASSERT_TRUE(back.lastLocation.has_value());
  EXPECT_EQ(back.lastLocation->coordinate.latitude, kLat);

  // The fence left the rule set: the restore checks the stored check-in out.
  p.clock_->advance(600);
  p.manager_->restorePendingCheckOuts({});
  p.deliver(1);
  EXPECT_TRUE(pumpUntil([&] { return p.stored(PendingEvent::kEntityName) == 0; }));
  const auto received = p.backend_->received(LocalBackend::kEventPath);
  ASSERT_EQ(received.size(), 1u);
  const auto body = json::parse(received[0].body).value();
  EXPECT_EQ(body["notificationType"].get<std::string>(), "exit");
  EXPECT_EQ(body["triggerChainId"].get<std::string>(), pending.checkInId);
  EXPECT_EQ(body["triggerEvents"].size(), 2u);
}

// A check-in that awaits its check-out: its pending event and its entry are stored in one
// transaction and the entry is posted only after it committed; one that cannot be stored is not
// posted at all.
TEST(QLTriggerCheckInRecord, ThePendingEventAndTheEntryCommitTogetherBeforeThePost) {
  struct Case {
    const char* name;
    std::string checkInId;
    bool stored;
  };
  const Case cases[] = {{"Stored", Uuid::random().toString(), true},
                        {"NotStorable", "chain-1", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CheckInPipeline p;
    p.setOutage(Outage::none);
    struct Seen {
      std::size_t pending, entries, posted;
    };
    std::map<std::string, Seen> seen;
    QLTriggerCheckInRecorder recorder(
        p.rig_.manager, p.rig_.controller, *p.clock_,
        QLTriggerCheckInRecorder::Settings{.appState = appState,
                                           .commitPoint = [&](std::string_view moment) {
                                             seen[std::string(moment)] = {
                                                 p.stored(PendingEvent::kEntityName),
                                                 p.stored(TriggerEventNotification::kEntityName),
                                                 p.accepted()};
                                           }});
    Location fix;
    fix.coordinate = {kLat, kLon};
    fix.timestamp = p.clock_->now();
    const QLPendingCheckIn pending{.checkInId = c.checkInId,
                                   .fence = p.fence_,
                                   .zoneId = "z-1",
                                   .zoneName = "Yard",
                                   .entryTimestamp = p.clock_->now(),
                                   .lastLocation = fix};
    const auto recorded = recorder.recordCheckIn(pending);
    EXPECT_EQ(recorded.has_value(), c.stored)
        << (recorded ? std::string() : recorded.error().localizedDescription);
    if (!c.stored) {
      EXPECT_FALSE(seen.contains(QLTriggerCheckInRecorder::kAfterCommit));
      MainQueue::shared()->runUntilIdle();
      EXPECT_EQ(p.accepted(), 0u);
      EXPECT_EQ(p.stored(PendingEvent::kEntityName), 0u);
      EXPECT_EQ(p.stored(TriggerEventNotification::kEntityName), 0u);
      continue;
    }
    ASSERT_TRUE(seen.contains(QLTriggerCheckInRecorder::kBeforeCommit));
    ASSERT_TRUE(seen.contains(QLTriggerCheckInRecorder::kAfterCommit));
    const auto before = seen[QLTriggerCheckInRecorder::kBeforeCommit];
    const auto after = seen[QLTriggerCheckInRecorder::kAfterCommit];
    EXPECT_EQ(before.pending + before.entries, 0u);
    EXPECT_EQ(after.pending, 1u);
    EXPECT_EQ(after.entries, 1u);
    EXPECT_EQ(after.posted, 0u);
    p.deliver(1);
    const auto received = p.backend_->received(LocalBackend::kEventPath);
    ASSERT_EQ(received.size(), 1u);
    const auto body = json::parse(received[0].body).value();
    EXPECT_EQ(body["triggerChainId"].get<std::string>(), c.checkInId);
    EXPECT_EQ(body["notificationType"].get<std::string>(), "entry");
    EXPECT_EQ(p.stored(PendingEvent::kEntityName), 1u);
  }
}

TEST(QLTriggerCheckInRestore, ACheckInIdThatIsNoUuidIsRefusedAndNothingIsStored) {
  CheckInPipeline p;
  const QLPendingCheckIn pending{.checkInId = "chain-1",
                                 .fence = p.fence_,
                                 .zoneId = "z-1",
                                 .zoneName = "Yard",
                                 .entryTimestamp = p.clock_->now(),
                                 .lastLocation = std::nullopt};
  const auto saved = p.recorder_->storePendingEvent(pending);
  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error().domain, QLTriggerCheckInRecorder::kDomain);
  EXPECT_EQ(saved.error().code, QLTriggerCheckInRecorder::malformedCheckInId);
  EXPECT_EQ(p.stored(PendingEvent::kEntityName), 0u);
}

TEST(QLTriggerCheckInRecorder, IdentifiersThatAreNoUuidMapToOneStableUuid) {
  const auto uuid = Uuid::random();
  EXPECT_EQ(QLTriggerCheckInRecorder::uuidForIdentifier(uuid.toString()), uuid);
  EXPECT_EQ(QLTriggerCheckInRecorder::uuidForIdentifier("f-1"),
            QLTriggerCheckInRecorder::uuidForIdentifier("f-1"));
  EXPECT_NE(QLTriggerCheckInRecorder::uuidForIdentifier("f-1"),
            QLTriggerCheckInRecorder::uuidForIdentifier("f-2"));
  const auto text = QLTriggerCheckInRecorder::uuidForIdentifier("f-1").toString();
  EXPECT_EQ(Uuid::fromString(text), QLTriggerCheckInRecorder::uuidForIdentifier("f-1"));
}

}  // namespace
}  // namespace zanthe
