// A recorded location log played through the playback sensor on its own task schedule under a
// manual clock, one fix a second, for an hour and for a day: the CPU per fix of the two should be
// the same (each fix costs what it costs, whatever is still to come). Each iteration reads the
// entries into the sensor and plays them all, stepping the clock from fix to fix as a host does.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "legacy/engine/QLAndroidLogFileLocationSensor.hpp"
#include "legacy/rules/schedule/QLTaskSchedule.hpp"
#include "testing/ManualClock.hpp"
#include "testing/ManualExecutor.hpp"
#include "testing/ManualTimerService.hpp"

namespace zanthe {
namespace {

std::vector<QLAndroidLocationSensorLogEntry> fixesEverySecond(int count) {
  std::vector<QLAndroidLocationSensorLogEntry> entries;
  entries.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    entries.push_back({.msOffset = i * 1000LL,
                       .location = Location{.coordinate = {52.5, 13.4 + i * 1e-6},
                                            .horizontalAccuracy = 10}});
  }
  return entries;
}

void BM_PlaybackPerFix(benchmark::State& state) {
  const int fixes = static_cast<int>(state.range(0));
  const auto entries = fixesEverySecond(fixes);
  std::size_t played = 0;
  for (auto _ : state) {
    ManualClock clock;
    ManualTimerService timers{clock};
    auto queue = std::make_shared<ManualExecutor>("playback");
    auto schedule = QLTaskSchedule::create(queue, queue, timers, clock);
    schedule->setEnabled(true);
    auto sensor = QLAndroidLogFileLocationSensor::create(schedule, clock);
    auto observation = sensor->location().addObserver(
        false, [&](const auto&, const auto&) { ++played; });
    sensor->scheduleSensorLogFileEntries(entries);
    timers.fireDue();
    queue->runAll();
    while (sensor->pendingEntryCount() > 0) {
      timers.advance(1.0);
      queue->runAll();
    }
    sensor->location().removeBlockKVObservation(observation);
  }
  if (played != static_cast<std::size_t>(fixes) * state.iterations()) {
    state.SkipWithError("not every fix played");
  }
  state.counters["per_fix"] = benchmark::Counter(
      fixes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlaybackPerFix)
    ->ArgName("fixes")
    ->Arg(3600)
    ->Arg(86400)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zanthe

BENCHMARK_MAIN();
