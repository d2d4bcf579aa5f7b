#include "interfaces/QLObservableProperty.hpp"

#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zanthe {
namespace {

using ::testing::ElementsAre;
using Change = std::pair<std::optional<int>, std::optional<int>>;

struct Recorder {
  std::vector<Change> changes;
  QLObservableProperty<std::optional<int>>::Handler handler() {
    return [this](const auto& old, const auto& now) { changes.emplace_back(old, now); };
  }
};

TEST(QLObservablePropertyTest, EveryAssignmentNotifiesWithOldAndNew) {
  QLObservableProperty<std::optional<int>> count{"count"};
  Recorder r;
  count.addObserver(false, r.handler());
  count.set(1);
  count.set(1);  // equal values notify too
  count.set(std::nullopt);
  EXPECT_THAT(r.changes,
              ElementsAre(Change{std::nullopt, 1}, Change{1, 1}, Change{1, std::nullopt}));
  EXPECT_EQ(count.keyPath(), "count");
}

TEST(QLObservablePropertyTest, InitialDeliveryOnlyWhenAsked) {
  QLObservableProperty<std::optional<int>> count{"count", 4};
  Recorder quiet, eager;
  count.addObserver(false, quiet.handler());
  count.addObserver(true, eager.handler());
  EXPECT_TRUE(quiet.changes.empty());
  EXPECT_THAT(eager.changes, ElementsAre(Change{4, 4}));
}

TEST(QLObservablePropertyTest, RemovedObservationHearsNothingMore) {
  QLObservableProperty<std::optional<int>> count{"count"};
  QLObservableProperty<std::optional<int>> other{"other"};
  Recorder r;
  auto token = count.addObserver(false, r.handler());
  other.removeBlockKVObservation(token);  // not its token: ignored
  count.set(1);
  count.removeBlockKVObservation(token);
  count.removeBlockKVObservation(token);
  count.set(2);
  EXPECT_THAT(r.changes, ElementsAre(Change{std::nullopt, 1}));
  EXPECT_EQ(count.observationCount(), 0u);
}

TEST(QLObservablePropertyTest, HandlerMayRemoveItselfAndRunsOnTheWritersThread) {
  QLObservableProperty<std::optional<int>> count{"count"};
  std::shared_ptr<QLKVObservation> token;
  std::vector<std::thread::id> threads;
  token = count.addObserver(false, [&](const auto&, const auto&) {
    threads.push_back(std::this_thread::get_id());
    count.removeBlockKVObservation(token);
  });
  std::thread writer([&] { count.set(1); });
  const auto writerId = writer.get_id();
  writer.join();
  count.set(2);
  EXPECT_THAT(threads, ElementsAre(writerId));
}

}  // namespace
}  // namespace zanthe
