/*
 * Checks that a DataController used for the first time by several threads at once gives them all
 * the same container and keeps what they insert. The threads gather at a latch, fetch the
 * container and run their operations; the test thread joins them before it compares containers and
 * counts rows.
 */
#include <gtest/gtest.h>

#include <latch>
#include <thread>

#include "persistence/tests/StoreTestSupport.hpp"
#include "testing/PersistenceRecords.hpp"

namespace zanthe {
namespace {

class DataControllerConcurrencyTest : public StoreTest {};

// Threads that all make the first read at once share one container, and their operations, run
// on its queue, neither lose nor duplicate a row.
TEST_F(DataControllerConcurrencyTest, ThreadsShareOneContainerAndEveryInsertLands) {
  // The expected counts follow from these: 6 * 5 = 30 pending events, but 6 disabled zones,
  // because a thread disables its one zone five times over.
  constexpr int kThreads = 6;
  constexpr int kPerThread = 5;
  std::latch start(kThreads);
  // Sized before the threads start, and a thread writes just its own element, so no lock is
  // needed; the joins make the elements readable afterwards.
  std::vector<std::shared_ptr<PersistentContainer>> seen(kThreads);
  std::vector<Uuid> zones(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    zones[t] = Uuid::random();
    threads.emplace_back([&, t] {
      // Holds the threads until the sixth arrives, so that their first calls for the container
      // overlap.
      start.arrive_and_wait();
      seen[t] = controller_->persistentContainer();
      for (int i = 0; i < kPerThread; ++i) {
        auto record = std::make_shared<TestPendingEventRecord>(Uuid::random(), 1);
        EXPECT_TRUE(awaitResult<void>([&](auto done) { controller_->insert(record, done); }));
        EXPECT_TRUE(
            awaitResult<void>([&](auto done) { controller_->insertDisabledZone(zones[t], done); }));
      }
      EXPECT_TRUE(awaitResult<bool>([&](auto done) {
                    controller_->containsDisabledZone(zones[t], done);
                  }).value());
    });
  }
  for (auto& thread : threads) thread.join();
  for (const auto& container : seen) EXPECT_EQ(container, seen.front());
  withContext(*controller_->persistentContainer(), [&](ObjectContext& context) {
    EXPECT_EQ(context.execute(FetchRequest{.entityName = "PendingEvent"}).value().size(),
              static_cast<std::size_t>(kThreads * kPerThread));
    EXPECT_EQ(context.execute(FetchRequest{.entityName = "DisabledZone"}).value().size(),
              static_cast<std::size_t>(kThreads));
  });
}

}  // namespace
}  // namespace zanthe
