// Speed of the road that runs: one fix through the public location manager over the location
// simulator, with the real engine (the rule evaluator, the fence trackers, the check-out managers,
// the store in a temporary folder) and the in-process backend on loopback, which serves the rule
// set before timing starts; the trigger events it receives are posted on the network's own
// thread, outside the timed path. The rule set holds 100, 1 000 or 10 000 hexagon zones, one rule
// each (a fence filter, a zone check-in/out action with check-out, an application-notification
// action), on a grid 400 m apart.
//
//   LiveRoad/fix/N       a fix walking the streets between the zones (no check-in)
//   LiveRoad/checkIn/N   the fix that enters a zone, until the host's delegate hears the check-in
//   LiveRoad/checkOut/N  the fixes that leave it, until the delegate hears the check-out
//
// Each figure is the time of the fix from the simulator until the SDK's queues have finished with
// it (the main queue, the sensors queue and the engine queue). The counter `rss_per_zone` is the
// growth of the resident memory from before the location manager is made until the rule set has
// reached the trackers, in bytes per zone (the zone counts run in increasing order, each rig torn
// down before the next); `heap_per_zone` the growth of the heap in use over the same span.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <fmt/format.h>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "legacy/engine/QLZantheSDK.hpp"
#include "legacy/rules/actions/QLApplicationNotificationAction.hpp"
#include "legacy/rules/actions/QLZoneCheckInOutAction.hpp"
#include "legacy/rules/filters/QLFilters.hpp"
#include "legacy/rules/geometry/QLCircle.hpp"
#include "legacy/rules/geometry/QLPolygonal.hpp"
#include "legacy/rules/provider/QLNotationRuleSetSerializer.hpp"
#include "testing/ManualClock.hpp"
#include "testing/ManualTimerService.hpp"
#include "testing/SdkBackend.hpp"
#include "testing/SdkQueueSettling.hpp"
#include "testing/TemporaryDirectory.hpp"

namespace zanthe {
namespace {

constexpr double kLon = 13.0;
constexpr double kLat = 52.0;
constexpr double kSpacing = 400;       // metres between zone centres
constexpr double kHexagonRadius = 40;  // metres
constexpr double kStep = 25;           // metres a walking fix moves
constexpr double kFixSeconds = 10;     // between two fixes
constexpr double kWaitSeconds = 30;    // real seconds to wait for the SDK at most
constexpr const char* kApiKey = "live-road-bench-key";

constexpr double kMetresPerDegreeLat = 6371000.0 * M_PI / 180.0;
const double kMetresPerDegreeLon = kMetresPerDegreeLat * std::cos(kLat * M_PI / 180.0);

LocationCoordinate2D at(double east, double north) {
  return {kLat + north / kMetresPerDegreeLat, kLon + east / kMetresPerDegreeLon};
}

std::size_t heapBytes() {
  return mallinfo2().uordblks;
}

std::size_t residentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  std::size_t resident = 0;
  statm >> pages >> resident;
  return resident * 4096;
}

// Identifiers in UUID form, as trigger events carry them.
std::string idOf(const char* prefix, std::size_t i) {
  return fmt::format("{}-0000-4000-8000-{:012x}", prefix, i);
}
std::string zoneIdOf(std::size_t i) { return idOf("6a1c0000", i); }
std::string fenceIdOf(std::size_t i) { return idOf("6f1c0000", i); }

// Zone i sits at column i % side, row i / side of the grid.
std::shared_ptr<QLRuleSet> hexagonRuleSet(std::size_t count, std::size_t side) {
  QLRuleSet::Rules rules;
  for (std::size_t i = 0; i < count; ++i) {
    const double east = static_cast<double>(i % side) * kSpacing;
    const double north = static_cast<double>(i / side) * kSpacing;
    std::vector<QLPoint> vertices;
    for (int k = 0; k < 6; ++k) {
      const double angle = M_PI / 3 * k;
      const auto c = at(east + kHexagonRadius * std::cos(angle),
                        north + kHexagonRadius * std::sin(angle));
      vertices.emplace_back(c.longitude, c.latitude);
    }
    const std::string zoneId = zoneIdOf(i);
    auto fence = std::make_shared<QLRuleFence>(fenceIdOf(i), "Hexagon " + std::to_string(i),
                                               QLFence::kHighAccuracy,
                                               std::make_shared<QLPolygon>(std::move(vertices)));
    auto checkIn = std::make_shared<QLZoneCheckInOutAction>("checkin-" + zoneId);
    checkIn->setZoneId(zoneId);
    checkIn->setZoneName("Zone " + std::to_string(i));
    checkIn->setCheckOut(true);
    checkIn->setNotifyApplication(true);
    auto notify = std::make_shared<QLApplicationNotificationAction>("notify-" + zoneId);
    auto rule = QLRule::ruleWithFilter(std::make_shared<QLFenceFilter>(std::move(fence)),
                                       QLArray::Items{checkIn, notify});
    rule->setName("Zone " + std::to_string(i));
    rules.push_back(std::move(rule));
  }
  auto set = QLRuleSet::ruleSetWithRules(std::move(rules));
  const auto centre = at(static_cast<double>(side) * kSpacing / 2,
                         static_cast<double>(side) * kSpacing / 2);
  set->setValidArea(std::make_shared<QLCircle>(QLPoint(centre.longitude, centre.latitude),
                                               static_cast<double>(side) * kSpacing * 2));
  return set;
}

class Host final : public QLPLocationDelegate, public QLPSessionDelegate {
 public:
  void didCheckIntoFence(const QLRuleFence&, const QLZoneInfo&, const Location&, bool,
                         const CustomData&) override {
    ++checkIns;
  }
  void didCheckOutFromFence(const QLRuleFence&, const QLZoneInfo&, Date, std::int64_t,
                            const CustomData&) override {
    ++checkOuts;
  }
  void didUpdateZoneInfo(const std::set<QLZoneInfo>& zones) override { zoneCount = zones.size(); }
  std::atomic<int> checkIns = 0;
  std::atomic<int> checkOuts = 0;
  std::atomic<std::size_t> zoneCount = 0;
};

// One location manager over one rule set, authenticated and holding the rule set.
class Road {
 public:
  explicit Road(std::size_t count)
      : count_(count), side_(static_cast<std::size_t>(std::ceil(std::sqrt(count)))) {
    malloc_trim(0);
    const std::size_t before = residentBytes();
    const std::size_t heapBefore = heapBytes();
    const auto notation = QLNotationRuleSetSerializer().encode(*hexagonRuleSet(count, side_));
    rig_ = SdkBackend::start({.apiKey = kApiKey, .applicationId = "live-road-bench"});
    if (!notation || !rig_) return;
    rig_->serveRuleSetNotation(*notation);

    clock_ = std::make_shared<ManualClock>(Date::fromUnixTime(1780300800.0));
    timers_ = std::make_shared<ManualTimerService>(*clock_);
    main_ = MainQueue::shared();
    simulator_ = LocationSimulator::create(*timers_, main_);
    QLZantheEngineEnvironment platform;
    platform.dataDirectory = data_.path() / "QLZantheSDK";
    platform.mainQueue = main_;
    platform.clock = clock_;
    platform.timers = timers_;
    platform.locationManager = simulator_;
    platform.hostInfo = {{"UIBackgroundModes", {"location"}}};
    platform.isBackgroundLocationUpdateEnabled = [] { return true; };
    manager_ = QLLocationManager::create(
        {.platform = std::move(platform),
         .settings = {.backgroundLocationUpdates = true, .localNotifications = false}});
    manager_->setZantheDelegate(host_);
    manager_->authenticateWithApiKey(kApiKey, QLLocationManager::kDefaultAuthorizationLevel,
                                     rig_->globalUrl());
    pump([&] { return host_->zoneCount >= count; });
    // The first fixes start the sensors the rules need and reach the trackers with the set.
    for (int i = 0; i < 3; ++i) walk();
    ready_ = host_->zoneCount >= count;
    rssPerZone_ = static_cast<double>(residentBytes() - std::min(before, residentBytes())) /
                  static_cast<double>(count);
    heapPerZone_ = static_cast<double>(heapBytes() - std::min(heapBefore, heapBytes())) /
                   static_cast<double>(count);
  }
  ~Road() {
    if (manager_) manager_->logOut();
    if (main_) settleSdkQueues(main_, kWaitSeconds);
    manager_.reset();
    if (main_) main_->runUntilIdle();
  }

  bool ready() const { return ready_; }
  double rssPerZone() const { return rssPerZone_; }
  double heapPerZone() const { return heapPerZone_; }
  std::size_t count() const { return count_; }

  // A fix on the street between two rows of zones, moving east and turning back at the end.
  void walk() {
    const double length = static_cast<double>(side_) * kSpacing;
    streetEast_ += kStep;
    if (streetEast_ > length) streetEast_ = 0;
    fix(at(streetEast_, kSpacing / 2));
  }

  // Into the middle of the next zone; answers whether the delegate heard the check-in.
  bool enterNext() {
    const std::size_t i = next_++ % count_;
    const int before = host_->checkIns;
    fix(at(static_cast<double>(i % side_) * kSpacing, static_cast<double>(i / side_) * kSpacing));
    entered_ = i;
    return pump([&] { return host_->checkIns > before; });
  }
  // A fix on the street beside the zone last entered; whether the delegate heard a check-out.
  bool stepOut(int n) {
    const int before = host_->checkOuts;
    const double east = static_cast<double>(entered_ % side_) * kSpacing + n;
    fix(at(east, static_cast<double>(entered_ / side_) * kSpacing + kSpacing / 2));
    return host_->checkOuts > before;
  }
  bool waitForCheckOut(int before) {
    return pump([&] { return host_->checkOuts > before; });
  }
  int checkOuts() const { return host_->checkOuts; }

 private:
  void fix(LocationCoordinate2D coordinate) {
    timers_->advance(kFixSeconds);
    Location location;
    location.coordinate = coordinate;
    location.horizontalAccuracy = 8;
    location.speed = 1.4;
    location.timestamp = clock_->now();
    simulator_->feedLocation(location);
    settleSdkQueues(main_, kWaitSeconds);
  }
  // What the SDK answers from its other threads (the store's, the network's) does not wake the
  // main queue's pump, so this one looks every 50 us.
  bool pump(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration<double>(kWaitSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
      timers_->fireDue();
      main_->runUntilIdle();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return done();
  }

  std::size_t count_;
  std::size_t side_;
  TemporaryDirectory data_;
  std::unique_ptr<SdkBackend> rig_;
  std::shared_ptr<ManualClock> clock_;
  std::shared_ptr<ManualTimerService> timers_;
  std::shared_ptr<MainQueue> main_;
  std::shared_ptr<LocationSimulator> simulator_;
  std::shared_ptr<QLLocationManager> manager_;
  std::shared_ptr<Host> host_ = std::make_shared<Host>();
  bool ready_ = false;
  double rssPerZone_ = 0;
  double heapPerZone_ = 0;
  double streetEast_ = 0;
  std::size_t next_ = 0;
  std::size_t entered_ = 0;
};

// The rig of the zone count asked for; the one before is torn down first.
Road& roadFor(std::size_t count) {
  static std::unique_ptr<Road> road;
  if (!road || road->count() != count) {
    road.reset();
    road = std::make_unique<Road>(count);
  }
  return *road;
}

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The rig of `count` zones once it holds the rule set; none, with the benchmark skipped, else.
Road* readyRoad(benchmark::State& state, std::size_t count) {
  Road& road = roadFor(count);
  if (road.ready()) return &road;
  state.SkipWithError("the rule set did not reach the SDK");
  return nullptr;
}

void reportMemory(benchmark::State& state, const Road& road) {
  state.counters["rss_per_zone"] = road.rssPerZone();
  state.counters["heap_per_zone"] = road.heapPerZone();
}

void BM_LiveRoadFix(benchmark::State& state, std::size_t count) {
  Road* ready = readyRoad(state, count);
  if (ready == nullptr) return;
  Road& road = *ready;
  for (auto _ : state) {
    const auto start = Clock::now();
    road.walk();
    state.SetIterationTime(secondsSince(start));
  }
  reportMemory(state, road);
}

void BM_LiveRoadCheckIn(benchmark::State& state, std::size_t count) {
  Road* ready = readyRoad(state, count);
  if (ready == nullptr) return;
  Road& road = *ready;
  for (auto _ : state) {
    const auto start = Clock::now();
    const bool heard = road.enterNext();
    state.SetIterationTime(secondsSince(start));
    if (!heard) {
      state.SkipWithError("no check-in");
      break;
    }
    // Out again, untimed, so that the next zone enters from outside.
    const int before = road.checkOuts();
    for (int n = 0; n < 8 && !road.stepOut(n); ++n) {
    }
    road.waitForCheckOut(before);
  }
  reportMemory(state, road);
}

// The fixes from the fifth one outside on: the check-out manager judges five accuracy circles.
void BM_LiveRoadCheckOut(benchmark::State& state, std::size_t count) {
  Road* ready = readyRoad(state, count);
  if (ready == nullptr) return;
  Road& road = *ready;
  for (auto _ : state) {
    if (!road.enterNext()) {
      state.SkipWithError("no check-in");
      break;
    }
    const int before = road.checkOuts();
    for (int n = 0; n < 4; ++n) road.stepOut(n);
    const auto start = Clock::now();
    bool heard = false;
    for (int n = 4; n < 12 && !heard; ++n) heard = road.stepOut(n);
    if (!heard) heard = road.waitForCheckOut(before);
    state.SetIterationTime(secondsSince(start));
    if (!heard) {
      state.SkipWithError("no check-out");
      break;
    }
  }
  reportMemory(state, road);
}

}  // namespace
}  // namespace zanthe

int main(int argc, char** argv) {
  using namespace zanthe;
  for (const std::size_t count : {100, 1000, 10000}) {
    const std::string n = std::to_string(count);
    benchmark::RegisterBenchmark(("LiveRoad/fix/" + n).c_str(), BM_LiveRoadFix, count)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(0.5);
    benchmark::RegisterBenchmark(("LiveRoad/checkIn/" + n).c_str(), BM_LiveRoadCheckIn, count)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(0.5);
    benchmark::RegisterBenchmark(("LiveRoad/checkOut/" + n).c_str(), BM_LiveRoadCheckOut, count)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(0.5);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
