// Cost of one location update through the whole signal graph: the fix enters the location
// sensor, runs the location edge (starvation detector, proxy fence tracker, fence tracker, GPS
// detector), and the older tracker's focus notice runs the control edges back into the sensor.
// The fence tracker is switched on with N enabled fences and every fix moves far enough to make
// both its hit and its focus evaluation due. Figures are ns per update.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/context/ZantheSDKContext.hpp"
#include "core/scheduling/DefaultScheduler.hpp"
#include "core/scheduling/QLSensorsQueue.hpp"
#include "platform/Json.hpp"
#include "signal_processing/graph/SignalGraph.hpp"
#include "testing/FakeAccelerometer.hpp"
#include "testing/FakeBackgroundTaskService.hpp"
#include "testing/FakeBeaconSensor.hpp"
#include "testing/FakeFenceCheckOutManager.hpp"
#include "testing/FakeFenceTracker.hpp"
#include "testing/FakeRuleSetProvider.hpp"
#include "testing/FakeVariableAccuracySensor.hpp"
#include "testing/ImmediateExecutor.hpp"
#include "testing/ManualTimerService.hpp"
#include "zones/fences/FenceCollection.hpp"

namespace zanthe {
namespace {

const GeoPoint kCity(10.0, 50.0);

// `count` fences, one per `squareMetresPerFence` on average, a third of them high-accuracy, each
// with the geometry object that `geometry(random, centre)` writes.
template <class GeometryText>
std::vector<Fence> townOf(std::size_t count, double squareMetresPerFence, GeometryText geometry) {
  std::mt19937 random(static_cast<unsigned>(count));
  const double side = std::sqrt(static_cast<double>(count) * squareMetresPerFence);  // metres
  std::uniform_real_distribution<double> along(0, side);
  std::vector<Fence> fences;
  for (std::size_t k = 0; k < count; ++k) {
    const GeoPoint centre = kCity.translate(along(random), 90).translate(along(random), 0);
    const std::string text = R"({"geoFeatureId": "fence-)" + std::to_string(k) +
                             R"(", "name": "n", "geometry": )" + geometry(random, centre) +
                             R"(, "fence": {"accuracy": ")" + (k % 3 == 0 ? "high" : "low") +
                             R"("}})";
    fences.push_back(json::decode<Fence>(text).value());
  }
  return fences;
}

std::string position(const GeoPoint& p) {
  std::string text = "[";
  text += std::to_string(p.longitude());
  text += ", ";
  text += std::to_string(p.latitude());
  text += "]";
  return text;
}

// Circle fences of 30 to 300 m, one per 0.1 km² on average.
std::vector<Fence> town(std::size_t count) {
  std::uniform_real_distribution<double> radius(30, 300);
  return townOf(count, 100000.0, [&](std::mt19937& random, const GeoPoint& centre) {
    return R"({"type": "Circle", "coordinates": )" + position(centre) + R"(, "radius": )" +
           std::to_string(radius(random)) + "}";
  });
}

void BM_LocationUpdateThroughGraph(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  auto context = std::make_shared<ZantheSDKContext>(ZantheSDKContext::Environment{});
  context->setInstallRef(Uuid());
  ZantheSDKContext::setShared(context);
  auto queue = std::make_shared<ImmediateExecutor>("graph");
  QLSensorsQueue::setSharedQueue(queue);
  ManualClock clock;
  ManualTimerService timers(clock);
  BackgroundTaskManager tasks(std::make_shared<FakeBackgroundTaskService>());
  auto tracker = std::make_shared<FakeFenceTracker>();
  auto graph = SignalGraph::create(
      tracker, std::make_shared<FakeFenceCheckOutManager>(),
      std::make_shared<FakeVariableAccuracySensor>(), std::make_shared<FakeBeaconSensor>(),
      std::make_shared<FakeRuleSetProvider>(),
      {.timing = {.dateGenerator = [&] { return clock.now(); },
                  .platformClock = &clock,
                  .scheduler = std::make_shared<DefaultScheduler>(
                      DispatchTimerContext{&timers, queue, queue}),
                  .queue = queue},
       .accelerometer = std::make_shared<FakeAccelerometer>(),
       .locationSensorServices = {.backgroundTasks = &tasks, .authorizationStatus = [] {
                                    return AuthorizationStatus::authorizedAlways;
                                  }}});
  // One snapshot, as the zone manager hands out while the enabled zones stay the same.
  const FenceList fences(town(count));
  graph->fenceTracker().enabledFences().resolve([&fences] { return fences; });
  graph->fenceTracker().setIsEnabled(true);
  graph->setIsEnabled(true);
  graph->setLocationModeProcessorEnabled(true);
  const auto focus = FakeFence::make("fence-0", QLFence::kHighAccuracy);

  double bearing = 0;
  GeoPoint position = kCity.translate(std::sqrt(static_cast<double>(count) * 25000.0), 45);
  for (auto _ : state) {
    // 25 m a step: the hits (2 m) and the focus (20 m) are due at every fix.
    position = position.translate(25, bearing);
    bearing = std::fmod(bearing + 7, 360);
    clock.advance(1);
    const Location fix{
        .coordinate = position.location(), .horizontalAccuracy = 10, .timestamp = clock.now()};
    benchmark::DoNotOptimize(graph->locationSensor()->onLocationUpdates({fix}));
    tracker->focus(focus, 150 + std::fmod(bearing, 50), 10);
  }
  state.SetItemsProcessed(state.iterations());
  graph.reset();
  QLSensorsQueue::setSharedQueue(nullptr);
}
BENCHMARK(BM_LocationUpdateThroughGraph)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond);

// Heap bytes in use.
long heapInUse() {
  malloc_trim(0);
  const struct mallinfo2 m = mallinfo2();
  return static_cast<long>(m.uordblks + m.hblkhd);
}

// 16-vertex star polygon fences of 100 to 300 m, one per 0.25 km² on average.
std::vector<Fence> polygonTown(std::size_t count) {
  std::uniform_real_distribution<double> radius(100, 300);
  return townOf(count, 250000.0, [&](std::mt19937& random, const GeoPoint& centre) {
    std::string ring;
    for (int v = 0; v <= 16; ++v) {
      if (v > 0) ring += ", ";
      ring += position(centre.translate(radius(random), 22.5 * (v % 16)));
    }
    return R"({"type": "Polygon", "coordinates": [[)" + ring + "]]}";
  });
}

// What the collections keep alive once the pulled list is gone: one collection of every fence
// against the tracker's three (every fence, the high ones, the low ones), which share the shapes.
// Reported as counters (bytes, and the ratio of the two); the time is that of building the three.
void BM_TrackerCollectionsMemory(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  long single = 0;
  long tracker = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const long start = heapInUse();
    {
      std::optional<FenceCollection> one;
      {
        auto fences = polygonTown(count);
        one.emplace(std::move(fences));
      }
      single = heapInUse() - start;
    }
    const long between = heapInUse();
    {
      std::optional<FenceCollection> entire, high, low;
      {
        auto fences = polygonTown(count);
        state.ResumeTiming();
        std::vector<Fence> highFences, lowFences;
        for (const auto& fence : fences) {
          (fence.accuracy() == Fence::FenceAccuracy::high ? highFences : lowFences)
              .push_back(fence);
        }
        entire.emplace(std::move(fences));
        high.emplace(std::move(highFences));
        low.emplace(std::move(lowFences));
        state.PauseTiming();
      }
      tracker = heapInUse() - between;
    }
    state.ResumeTiming();
  }
  state.counters["single_bytes"] = static_cast<double>(single);
  state.counters["tracker_bytes"] = static_cast<double>(tracker);
  state.counters["tracker_per_single"] = static_cast<double>(tracker) / static_cast<double>(single);
}
BENCHMARK(BM_TrackerCollectionsMemory)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace zanthe

BENCHMARK_MAIN();
