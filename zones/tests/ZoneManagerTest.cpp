/*
 * Checks which fences and beacons ZoneManager reports as enabled, how it versions its fence
 * snapshots and how it finds a zone by geofeature id. Each test creates a manager over a temporary
 * caches directory, with a manual clock and a fixed time zone, then assigns decoded zones and
 * queries them. Answers change through a new assignment or, for time conditions, merely because
 * the clock was moved.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Json.hpp"
#include "testing/ManualClock.hpp"
#include "testing/StorageFixtures.hpp"
#include "zones/Page.hpp"
#include "zones/ZoneManager.hpp"
#include "zones/tests/ZoneJson.hpp"

namespace zanthe {
namespace {

// features replaces the fence that the fixture zone comes with. Ids must differ within one call,
// since decoding leaves out a repeated geofeature and the zone would end up with fewer than were
// passed.
Zone zoneWith(const char* enablement, std::vector<json::Value> features, const char* name = "Z") {
  auto object = testing::zoneObject();
  object["name"] = name;
  object["zoneEnablement"] = testing::parsed(enablement);
  object["geofeatures"] = json::Value::array();
  for (auto& f : features) object["geofeatures"].push_back(std::move(f));
  return json::decodeValue<Zone>(object).value();
}

std::vector<std::string> ids(const auto& features) {
  std::vector<std::string> out;
  for (const auto& f : features) out.push_back(f.geoFeatureId());
  return out;
}

class ZoneManagerTest : public ::testing::Test {
 protected:
  std::unique_ptr<ZoneManager> manager() {
    // With an offset of zero, local times such as "2200" coincide with the UTC texts the tests set
    // on the clock, whatever the time zone of the machine.
    auto created = ZoneManager::create(clock, TimeZone::fixed(0));
    EXPECT_TRUE(created) << created.error().localizedDescription;
    return std::move(*created);
  }

  // The directory and the clock belong to the fixture, the manager to the test body, so the
  // manager is destroyed before either of them.
  TemporaryCachesDirectory caches;
  ManualClock clock;
};

TEST_F(ZoneManagerTest, OpensTheZoneStateStore) {
  auto m = manager();
  EXPECT_TRUE(std::filesystem::is_directory(caches.path() / "dictionaries" / "zoneState"));
  // Without any assignment the queries answer with empty lists.
  EXPECT_TRUE(m->enabledFences().empty());
  EXPECT_TRUE(m->enabledBeacons().empty());
}

TEST_F(ZoneManagerTest, EnabledFeaturesFollowZoneThenFeatureOrder) {
  using testing::beaconElement;
  using testing::circleFenceElement;
  auto m = manager();
  m->setZones({
      zoneWith(R"({"and": []})",
               {circleFenceElement("a1"), beaconElement("b1"), circleFenceElement("a2")}),
      zoneWith(R"({"never": 1})", {circleFenceElement("off"), beaconElement("off-b")}),
      // A dwell condition answers false on its first call and records an entry time; whether the
      // zone counts as checked in is read from the state before that write (a fresh state is
      // not), so neither zone is enabled.
      zoneWith(R"({"dwellTime": {"interval": 0}})", {circleFenceElement("dwell")}),
      zoneWith(R"({"and": [{"dwellTime": {"interval": 0}}, {"never": 1}]})",
               {circleFenceElement("dwell-never")}),
      zoneWith(R"({"or": [{"never": 1}, {"retriggerTime": {"interval": 5}}]})",
               {circleFenceElement("a1"), beaconElement("b2")}),
  });
  // "a1" is listed twice because two zones hold it: repeats across zones are kept. The last zone
  // is enabled although "never" fails, so its retrigger condition must hold for a state without an
  // earlier hit.
  EXPECT_EQ(ids(m->enabledFences()), (std::vector<std::string>{"a1", "a2", "a1"}));
  EXPECT_EQ(ids(m->enabledBeacons()), (std::vector<std::string>{"b1", "b2"}));
  // Evaluating reads and writes nothing in the store.
  EXPECT_TRUE(std::filesystem::is_empty(caches.path() / "dictionaries" / "zoneState"));
}

TEST_F(ZoneManagerTest, EnablementUsesTheInjectedClock) {
  auto m = manager();
  // The period runs past midnight, since its start is later than its end: 23:30 lies inside it and
  // 12:00 outside.
  m->setZones({zoneWith(R"({"timeActive": {"start": "2200", "end": "0600"}})",
                        {testing::circleFenceElement("night")})});
  clock.setNow(Date::fromUtcText("2026-06-01T23:30:00Z").value());
  EXPECT_EQ(m->enabledFences().size(), 1u);
  clock.setNow(Date::fromUtcText("2026-06-01T12:00:00Z").value());
  EXPECT_TRUE(m->enabledFences().empty());
}

// The snapshot keeps its version while the enabled fences stay identical (also across a new
// assignment of the same zones), and changes with them, also back to an earlier list.
TEST_F(ZoneManagerTest, EnabledFenceListKeepsItsVersionWhileTheFencesStayTheSame) {
  auto m = manager();
  m->setZones({zoneWith(R"({"timeActive": {"start": "2200", "end": "0600"}})",
                        {testing::circleFenceElement("night")})});
  clock.setNow(Date::fromUtcText("2026-06-01T23:30:00Z").value());
  const FenceList night = m->enabledFenceList();
  EXPECT_EQ(ids(night.fences()), std::vector<std::string>{"night"});
  EXPECT_TRUE(m->enabledFenceList().hasVersionOf(night));
  m->setZones(m->zones());
  EXPECT_TRUE(m->enabledFenceList().hasVersionOf(night));
  clock.setNow(Date::fromUtcText("2026-06-01T12:00:00Z").value());
  const FenceList day = m->enabledFenceList();
  EXPECT_FALSE(day.hasVersionOf(night));
  EXPECT_TRUE(day.fences().empty());
  EXPECT_EQ(ids(night.fences()), std::vector<std::string>{"night"});  // snapshots never change
  // The same time of day one day later enables the same fence as in night, yet the list must get a
  // third version. A version stands for an unbroken run of equal lists, not for their content, so
  // a holder of night cannot take again for the snapshot it already has.
  clock.setNow(Date::fromUtcText("2026-06-02T23:30:00Z").value());
  const FenceList again = m->enabledFenceList();
  EXPECT_FALSE(again.hasVersionOf(day));
  EXPECT_FALSE(again.hasVersionOf(night));
}

TEST_F(ZoneManagerTest, LookupIsRebuiltOnEveryAssignment) {
  auto m = manager();
  m->setZones({zoneWith(R"({"and": []})", {testing::circleFenceElement("shared")}, "first"),
               zoneWith(R"({"and": []})", {testing::circleFenceElement("shared")}, "second"),
               zoneWith(R"({"and": []})", {testing::circleFenceElement("old")}, "third")});
  // Two zones hold "shared", and the later one in the list wins the lookup.
  EXPECT_EQ(m->zoneForGeoFeature("shared")->name, "second");
  EXPECT_EQ(m->zoneForGeoFeature("old")->name, "third");

  // The new list shares no id with the old one, so any hit on an old id would come from a stale
  // lookup. It also shows that beacons are found in the same way as fences.
  m->setZones({zoneWith(R"({"and": []})", {testing::beaconElement("new")}, "fourth")});
  EXPECT_FALSE(m->zoneForGeoFeature("old"));
  EXPECT_FALSE(m->zoneForGeoFeature("shared"));
  EXPECT_EQ(m->zoneForGeoFeature("new")->name, "fourth");
  EXPECT_EQ(m->zones().size(), 1u);
}

}  // namespace
}  // namespace zanthe
