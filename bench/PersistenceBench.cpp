// The store's two speed figures: durable store-and-delete cycles of one pending event with three
// trigger events through the data controller (each save on disk with synchronous=FULL), and
// lookups by key among 100 000 pending event rows. Files live in a temporary folder on the disk
// that $TMPDIR names.
#include <benchmark/benchmark.h>

#include <future>
#include <random>

#include "persistence/DataController.hpp"
#include "persistence/model/MOPendingEvent.hpp"
#include "persistence/store/SqliteObjectContext.hpp"
#include "persistence/store/StoreLocation.hpp"
#include "testing/ImmediateExecutor.hpp"
#include "testing/PersistenceRecords.hpp"
#include "testing/TemporaryDirectory.hpp"

namespace zanthe {
namespace {

void wait(const std::function<void(RecordCompletion)>& start, benchmark::State& state) {
  std::promise<std::expected<void, Error>> done;
  start([&](std::expected<void, Error> result) { done.set_value(std::move(result)); });
  if (!done.get_future().get()) state.SkipWithError("a store operation failed");
}

void BM_DurableStoreAndDeleteCycle(benchmark::State& state) {
  TemporaryDirectory directory;
  setDataDirectoryOverride(directory.path());
  {
    DataController controller;
    for (auto _ : state) {
      auto record = std::make_shared<TestPendingEventRecord>(Uuid::random(), 3);
      wait([&](RecordCompletion done) { controller.insert(record, done); }, state);
      wait([&](RecordCompletion done) { controller.remove(record, done); }, state);
    }
    state.SetItemsProcessed(state.iterations());
  }
  setDataDirectoryOverride(std::nullopt);
}
BENCHMARK(BM_DurableStoreAndDeleteCycle)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_KeyLookupAmong100000Rows(benchmark::State& state) {
  TemporaryDirectory directory;
  auto slot = std::make_shared<StoreSlot>();
  slot->store = std::move(SqliteStore::open(directory.path() / "lookup.sqlite").value());
  auto executor = std::make_shared<ImmediateExecutor>();
  constexpr int kRows = 100000;
  std::vector<std::string> keys;
  keys.reserve(kRows);
  {
    SqliteObjectContext fill(slot, executor, Clock::system());
    for (int i = 0; i < kRows; ++i) {
      auto row =
          std::dynamic_pointer_cast<MOPendingEvent>(fill.insertNewObject("PendingEvent").value());
      keys.push_back(Uuid::random().toString());
      row->setTriggerChainIdString(keys.back());
    }
    if (!fill.save()) state.SkipWithError("filling the store failed");
  }
  std::mt19937 random(7);
  std::uniform_int_distribution<int> pick(0, kRows - 1);
  for (auto _ : state) {
    // A fresh context, so every lookup reads the store.
    SqliteObjectContext context(slot, executor, Clock::system());
    auto rows = context.execute(
        FetchRequest{.entityName = "PendingEvent",
                     .predicate = Predicate::equal("triggerChainIdString", keys[pick(random)])});
    if (!rows || rows->size() != 1) state.SkipWithError("the key was not found");
    benchmark::DoNotOptimize(rows);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeyLookupAmong100000Rows)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zanthe

BENCHMARK_MAIN();
