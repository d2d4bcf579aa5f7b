// The indexed road gives what judging every rule and every fence gives: random zone sets (circles,
// polygons, lines, beacons; time windows, speed, sequence and share-of-children filters with
// time-outs; check-outs and retrigger suppression) walked at random by two rigs, one whose
// evaluator and fence tracker narrow through the rule set's index and one that judges every rule
// at every fix and walks every fence. Both must cross the same rules, check in and out the same
// fences and beacons in the same order, and leave the tracker the same hits and focus after each
// fix.
//
// The CI run takes a fixed set of seeds; ZANTHE_EQUIVALENCE_WALKS=N walks N seeds instead (e.g.
// 1000, by hand).

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "legacy/rules/QLRuleSetIndex.hpp"
#include "legacy/rules/geometry/QLPolygonal.hpp"
#include "legacy/rules/tests/ZoneWalkRig.hpp"
#include "testing/RecordingCheckInRecorder.hpp"

namespace zanthe::testing_rules {
namespace {

// Length of one degree of latitude on a sphere of radius 6371000 m, about 111195 m.
constexpr double kMetresPerDegreeLat = 6371000.0 * M_PI / 180.0;
// A degree of longitude shrinks with the cosine of the latitude. The one value for kWalkLat serves
// the whole square, which is small enough for that.
const double kMetresPerDegreeLon = kMetresPerDegreeLat * std::cos(kWalkLat * M_PI / 180.0);
constexpr double kArea = 2000;  // metres: zones and walks stay within a square of this side

LocationCoordinate2D at(double east, double north) {
  return {kWalkLat + north / kMetresPerDegreeLat, kWalkLon + east / kMetresPerDegreeLon};
}
// QLPoint takes the longitude first, the other way round from LocationCoordinate2D, hence the
// swap.
QLPoint pointAt(double east, double north) {
  const auto c = at(east, north);
  return QLPoint(c.longitude, c.latitude);
}

// The beacons stand here as well as inside the filters because walkSeed needs the list to make up
// sightings.
struct Town {
  QLRuleSet::Rules rules;
  std::vector<std::shared_ptr<QLBeacon>> beacons;
};

// One rig's record of a walk, in order.
struct Record {
  std::vector<std::string> lines;
  void add(std::string line) { lines.push_back(std::move(line)); }
};

// Every choice comes from one seeded engine in a fixed order, so two makers with the same seed
// build equal towns out of separate objects. Adding, removing or reordering a draw changes
// everything drawn after it, and with it what each seed tests.
class TownMaker {
 public:
  explicit TownMaker(unsigned seed) : random_(seed) {}

  Town make() {
    Town town;
    const int zones = uniform(8, 60);
    for (int z = 0; z < zones; ++z) {
      const std::string zoneId = "0c0a0000-0000-4000-8000-" + twelve(z);
      auto checkIn = std::make_shared<QLZoneCheckInOutAction>("zone-" + std::to_string(z));
      checkIn->setZoneId(zoneId);
      checkIn->setZoneName("Zone " + std::to_string(z));
      checkIn->setCheckOut(chance(0.7));
      checkIn->setNotifyApplication(true);
      checkIn->setSuppressionSeconds(chance(0.3) ? 120 : 0);
      // The rules of a zone share this one list, so up to three rules lead to the same check-in
      // action.
      const QLArray::Items actions{checkIn,
                                   notifyWith("zone", std::to_string(z))};
      const int rules = uniform(1, 3);
      for (int r = 0; r < rules; ++r) {
        // Each zone has ten filter ids: filter() uses id, id + 5 and id + 7, at most z * 10 + 9.
        // Zone 3 thus stays within 30 to 39 and never takes an id of zone 4.
        auto rule = QLRule::ruleWithFilter(filter(town, z * 10 + r), actions);
        rule->setName("rule " + std::to_string(z) + "." + std::to_string(r));
        town.rules.push_back(std::move(rule));
      }
    }
    return town;
  }

  std::mt19937& random() { return random_; }
  // Both ends are included: uniform(0, 3) gives one of four values.
  int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  double real(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(random_);
  }
  bool chance(double p) { return std::bernoulli_distribution(p)(random_); }

 private:
  // Pads to the twelve digits of a UUID's last group: 7 becomes 000000000007. An int takes at most
  // 11 characters, so the unsigned subtraction cannot wrap.
  static std::string twelve(int n) {
    std::string text = std::to_string(n);
    return std::string(12 - text.size(), '0') + text;
  }

  std::shared_ptr<QLRuleFence> fence(int id) {
    const double east = real(0, kArea);
    const double north = real(0, kArea);
    const double size = real(15, 250);
    std::shared_ptr<const QLGeometry> shape;
    // Two of the four values lead to a polygon, so about half the fences are polygons and a
    // quarter each circles and lines.
    switch (uniform(0, 3)) {
      case 0:
        shape = std::make_shared<QLCircle>(pointAt(east, north), size);
        break;
      case 1:
      case 2: {
        std::vector<QLPoint> vertices;
        const int n = uniform(3, 9);
        for (int k = 0; k < n; ++k) {
          // The angles rise in equal steps of at most 120 degrees and only the radius varies, so
          // the outline goes once round its centre and cannot cross itself.
          const double angle = 2 * M_PI * k / n;
          const double r = size * real(0.5, 1.0);
          vertices.push_back(pointAt(east + r * std::cos(angle), north + r * std::sin(angle)));
        }
        shape = std::make_shared<QLPolygon>(std::move(vertices));
        break;
      }
      default: {
        std::vector<QLPoint> vertices{pointAt(east, north)};
        const int n = uniform(1, 3);
        for (int k = 0; k < n; ++k) {
          // Each further point is offset from the first one, not from the one before it, so the
          // line stays within `size` of its start on each axis.
          vertices.push_back(pointAt(east + real(-size, size), north + real(-size, size)));
        }
        shape = std::make_shared<QLLineString>(std::move(vertices));
      }
    }
    const std::string text = "0f0e0000-0000-4000-8000-" + twelve(id);
    return std::make_shared<QLRuleFence>(text, "fence " + std::to_string(id),
                                         chance(0.5) ? QLFence::kHighAccuracy : 0, shape);
  }

  QLFilterPtr fenceOrBeacon(Town& town, int id) {
    if (chance(0.15)) {
      // All beacons share a UUID and major 1; the minor, taken from the id, is what tells their
      // sightings apart.
      auto beacon = std::make_shared<QLBeacon>("0b0e0000-0000-4000-8000-" + twelve(id),
                                               "beacon " + std::to_string(id), kBeaconUuid, 1,
                                               id);
      town.beacons.push_back(beacon);
      return std::make_shared<QLBeaconFilter>(beacon, uniform(0, 3));
    }
    return std::make_shared<QLFenceFilter>(fence(id));
  }

  QLFilterPtr window() {
    // The end wraps past midnight: start 22 with length 5 ends at 3. With a length of 1 to 6 hours
    // the end never equals the start.
    const int start = uniform(0, 23);
    const int length = uniform(1, 6);
    return std::make_shared<QLTimeOfDayRangeFilter>(
        QLRangeSet(QLTimeOfDayRange::timeOfDayRangeWithStartTime(
            QLTimeOfDay::timeOfDayWithHours(start),
            QLTimeOfDay::timeOfDayWithHours((start + length) % 24))));
  }

  // The plain fence or beacon has two of the seven values, the other five shapes one each. Some
  // children are time windows or speed limits without any place, which is what an index over
  // places has to cope with.
  QLFilterPtr filter(Town& town, int id) {
    switch (uniform(0, 6)) {
      case 0:
      case 1:
        return fenceOrBeacon(town, id);
      case 2:
        return std::make_shared<QLCompositeFilter>(
            std::vector<QLFilterPtr>{fenceOrBeacon(town, id), window()});
      case 3:
        return std::make_shared<QLCompositeFilter>(std::vector<QLFilterPtr>{
            window(), fenceOrBeacon(town, id),
            std::make_shared<QLSpeedFilter>(
                QLRangeSet(QLDoubleRange::rangeWithMinimum(0, real(1, 6))))});
      case 4:
        return std::make_shared<QLSequenceFilter>(
            std::vector<QLFilterPtr>{fenceOrBeacon(town, id), fenceOrBeacon(town, id + 5)}, 100,
            chance(0.5) ? 0 : real(120, 1800));
      case 5:
        // One of three children is 33 percent and two are 67, so the threshold of 50 lies between
        // one and two, and 100 asks for all three.
        return std::make_shared<QLPercentageCrossedFilter>(
            std::vector<QLFilterPtr>{fenceOrBeacon(town, id), fenceOrBeacon(town, id + 5),
                                     window()},
            chance(0.5) ? 50 : 100, real(0, 1200));
      default:
        // A fence under a composite with a fence of its own inside a composite.
        return std::make_shared<QLCompositeFilter>(std::vector<QLFilterPtr>{
            std::make_shared<QLCompositeFilter>(
                std::vector<QLFilterPtr>{fenceOrBeacon(town, id), window()}),
            std::make_shared<QLFenceFilter>(fence(id + 7))});
    }
  }

  std::mt19937 random_;
};

std::string fenceText(const std::shared_ptr<const QLFence>& fence) {
  return fence ? fence->ID().value_or("?") : "none";
}

// Both rigs over the same zones; `indexed` narrows, the other judges everything.
class Road {
 public:
  // The handler and the observer below capture `this`, so a Road must stay where it was built; it
  // can be neither copied nor moved.
  Road(const Town& town, bool indexed) : rig_(recorder_) {
    rig_.evaluator.setJudgesEveryRule(!indexed);
    rig_.evaluator.setRuleHandler([this](const QLRuleSet::Rules& crossed) {
      for (const auto& rule : crossed) record_.add("crossed " + rule->name());
    });
    rig_.setRules(town.rules);
    if (!indexed) {
      // Comes after setRules because it reads the fences of the rule set made there. The index
      // then holds the same fences but with narrowing off.
      const auto fences = rig_.ruleSet->fences();
      rig_.tracker->setFenceIndex(std::make_shared<const QLFenceIndex>(
          QLFenceIndex::Fences(fences.begin(), fences.end()), QLFenceIndex::Narrowing::off));
    }
    hits_ = rig_.tracker->hittingFences().addObserver(
        false, [this](const auto&, const QLRuleFenceTracker::Fences& hits) {
          std::string line = "hits";
          // Names are written in the order the tracker hands them over, so the same hits in
          // another order count as a difference.
          for (const auto& fence : hits) line += " " + fence->name();
          record_.add(line);
        });
  }
  // The observer writes into record_ through `this`, so it is taken off before the members go.
  ~Road() { rig_.tracker->hittingFences().removeBlockKVObservation(hits_); }

  void walkTo(const Location& fix) {
    rig_.walkTo(fix);
    // The focus is written after every fix, changed or not, so a drift shows at the fix where it
    // begins. std::to_string keeps six decimals of the distance.
    record_.add("focus " + fenceText(rig_.tracker->focusedFence().get()) + " " +
                std::to_string(rig_.tracker->focalDistance()));
    collect();
  }
  void sight(std::vector<QLBeaconSighting> sightings,
             std::vector<std::shared_ptr<const QLBeaconSensorSetting>> ranges) {
    // Written even for zero sightings, so the record shows where each sighting round came.
    record_.add("sight " + std::to_string(sightings.size()));
    rig_.sight(std::move(sightings), std::move(ranges));
    collect();
  }
  const Record& record() const { return record_; }

 private:
  // Takes over only what the recorders gained since the last call; the four counters remember how
  // far each list was read. Order is kept within a list, but the lists follow one another, so the
  // order of a check-in against a check-out in the same fix is not compared.
  void collect() {
    for (; checkIns_ < recorder_->checkIns.size(); ++checkIns_) {
      record_.add("check-in " + recorder_->checkIns[checkIns_].fenceId());
    }
    for (; checkOuts_ < recorder_->checkOuts.size(); ++checkOuts_) {
      record_.add("check-out " + recorder_->checkOuts[checkOuts_].spatialObjectId);
    }
    const auto& beacons = *rig_.beaconRecorder;
    for (; beaconIns_ < beacons.checkIns.size(); ++beaconIns_) {
      record_.add("beacon check-in " + beacons.checkIns[beaconIns_].beacon->ID().value_or(""));
    }
    for (; beaconOuts_ < beacons.checkOuts.size(); ++beaconOuts_) {
      record_.add("beacon check-out " + beacons.checkOuts[beaconOuts_].spatialObjectId);
    }
  }

  // Must be declared before rig_: members are initialised in this order, and rig_ is built from
  // the recorder.
  std::shared_ptr<RecordingCheckInRecorder> recorder_ = std::make_shared<RecordingCheckInRecorder>();
  ZoneWalkRig rig_;
  Record record_;
  std::shared_ptr<QLKVObservation> hits_;
  std::size_t checkIns_ = 0, checkOuts_ = 0, beaconIns_ = 0, beaconOuts_ = 0;
};

// What the walks did, so that a road which does nothing cannot pass.
struct Totals {
  std::size_t crossings = 0, checkIns = 0, checkOuts = 0;
};

// Walks one random town; the first difference of the two records, or nothing.
std::optional<std::string> walkSeed(unsigned seed, int fixes, Totals& totals) {
  // Each road gets a town of its own (the same one): filters hold their evaluation state.
  const Town town = TownMaker(seed).make();
  Road indexed(town, true);
  // This town is a temporary that ends with the statement, so Road must take what it needs in its
  // constructor and keep no reference to it.
  Road every(TownMaker(seed).make(), false);
  // A seed apart from the town's keeps the walk from replaying the numbers that placed the zones.
  // Each fix is drawn once and given to both roads.
  TownMaker maker(seed + 7919);  // the walk's own draws
  double east = maker.real(0, kArea);
  double north = maker.real(0, kArea);
  for (int i = 0; i < fixes; ++i) {
    // The draw stands before the beacon test, so it is made in a town without beacons too. A
    // sighting round uses up one of the `fixes` and leaves the position as it was.
    if (maker.chance(0.1) && !town.beacons.empty()) {
      std::vector<QLBeaconSighting> sightings;
      std::vector<std::shared_ptr<const QLBeaconSensorSetting>> ranges;
      for (const auto& beacon : town.beacons) {
        if (!maker.chance(0.3)) continue;
        sightings.push_back({beacon->uuid(), beacon->major(), beacon->minor(), maker.uniform(1, 3)});
        ranges.push_back(std::make_shared<QLBeaconSensorSetting>(beacon, 0));
      }
      indexed.sight(sightings, ranges);
      every.sight(sightings, ranges);
      continue;
    }
    // Mostly short steps, sometimes a jump across the town.
    if (maker.chance(0.05)) {
      east = maker.real(0, kArea);
      north = maker.real(0, kArea);
    } else {
      // The walk may go up to 200 m outside the square on each side, so it can also leave the
      // zones at the border.
      east = std::clamp(east + maker.real(-60, 60), -200.0, kArea + 200);
      north = std::clamp(north + maker.real(-60, 60), -200.0, kArea + 200);
    }
    Location fix;
    fix.coordinate = at(east, north);
    fix.horizontalAccuracy = maker.real(3, 80);
    fix.speed = maker.chance(0.2) ? -1 : maker.real(0, 8);
    fix.course = maker.chance(0.2) ? -1 : maker.real(0, 360);
    indexed.walkTo(fix);
    every.walkTo(fix);
  }
  const auto& a = indexed.record().lines;
  const auto& b = every.record().lines;
  // Only the indexed record is counted, which is enough because the walk passes only if the other
  // one equals it. Beacon lines contain the same words and count as well.
  for (const auto& line : a) {
    totals.crossings += line.starts_with("crossed") ? 1 : 0;
    totals.checkIns += line.find("check-in") != std::string::npos ? 1 : 0;
    totals.checkOuts += line.find("check-out") != std::string::npos ? 1 : 0;
  }
  // Runs to the longer record; the shorter one reads as "(end)", so a road that stops early is a
  // difference too.
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const std::string x = i < a.size() ? a[i] : "(end)";
    const std::string y = i < b.size() ? b[i] : "(end)";
    if (x != y) {
      std::string before;
      for (std::size_t k = i < 4 ? 0 : i - 4; k < i; ++k) before += "\n  " + a[k];
      return "seed " + std::to_string(seed) + ", line " + std::to_string(i) + ": indexed \"" + x +
             "\", judging everything \"" + y + "\", after:" + before;
    }
  }
  return std::nullopt;
}

TEST(QLIndexedRoadEquivalenceTest, RandomWalksGiveTheSameCrossingsCheckInsAndCheckOuts) {
  int walks = 12;
  // atoi gives 0 for text that is no number, and the maximum turns that into one walk.
  if (const char* n = std::getenv("ZANTHE_EQUIVALENCE_WALKS")) walks = std::max(1, std::atoi(n));
  Totals totals;
  for (int seed = 1; seed <= walks; ++seed) {
    const auto difference = walkSeed(static_cast<unsigned>(seed), 160, totals);
    // The message is only evaluated when the assertion fails, so the optional is dereferenced only
    // when it holds a text.
    ASSERT_EQ(difference, std::nullopt) << *difference;
  }
  // Summed over all seeds, so a single quiet walk is allowed.
  EXPECT_GT(totals.crossings, 0u);
  EXPECT_GT(totals.checkIns, 0u);
  EXPECT_GT(totals.checkOuts, 0u);
  RecordProperty("walks", walks);
  RecordProperty("crossings", static_cast<int>(totals.crossings));
  RecordProperty("checkIns", static_cast<int>(totals.checkIns));
  RecordProperty("checkOuts", static_cast<int>(totals.checkOuts));
}

}  // namespace
}  // namespace zanthe::testing_rules
