#include <gtest/gtest.h>

// GCC 12 at -O3 takes the inactive member of a std::expected for uninitialized (a false positive
// of its flow analysis).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <algorithm>
#include <future>
#include <map>
#include <random>
#include <set>

#include "events/FenceEntered.hpp"
#include "events/FenceExited.hpp"
#include "events/PendingEvent.hpp"
#include "network/NotificationEnvelope.hpp"
#include "network/tests/EventDeliveryRig.hpp"
#include "testing/CapturingLogListener.hpp"

namespace zanthe {
namespace {

using testing_support::pumpUntil;

std::shared_ptr<AppState> state() {
  return std::make_shared<AppState>(0.5, Date::fromUnixTime(1554114030.0), "always",
                                    std::vector<std::string>{}, "foreground");
}

std::shared_ptr<PendingEvent> pendingEvent() {
  const std::vector fix = {Location{.coordinate = {1, 2}, .timestamp = Date::fromUnixTime(1e9)}};
  return PendingEvent::make(
             Uuid::random(),
             {std::make_shared<FenceEntered>(Uuid::random(), "Gate", Date{}, fix, TriggerEngine::ql,
                                             state())},
             json::Value{{"type", "fence"}, {"id", "F"}},
             std::make_shared<ZoneInfo>(Uuid::random(), "Hall",
                                        std::map<std::string, std::string>{}, Uuid::random()))
      .value();
}

// Check-outs through the manager, the event API client and the store, against a backend that
// fails half of the posts at random.
class NotificationDeliveryTest : public testing::Test {
 protected:
  testing_support::EventDeliveryRig rig_;
  LogCapture logs_;
};

TEST_F(NotificationDeliveryTest, EveryCheckoutIsDeliveredExactlyOnceThroughRandomFailures) {
  constexpr int kCheckouts = 200;
  std::mt19937 random(1231);
  std::vector<BackendReply> replies;
  int failures = 0;
  for (int i = 0; i < kCheckouts; ++i) {
    const bool fail = std::bernoulli_distribution(0.5)(random);
    failures += fail;
    replies.push_back(BackendReply{.status = fail ? 503 : 200, .body = ""});
  }
  rig_.backend->script(LocalBackend::kEventPath, replies);
  rig_.backend->setDefaultReply(LocalBackend::kEventPath, {.status = 200, .body = ""});

  std::set<std::string> chains;
  for (int i = 0; i < kCheckouts; ++i) {
    auto pending = pendingEvent();
    chains.insert(pending->triggerChainId().toString());
    std::promise<bool> stored;
    rig_.controller.insert(
        pending, [&stored](std::expected<void, Error> done) { stored.set_value(bool(done)); });
    ASSERT_TRUE(stored.get_future().get());
    rig_.manager->checkout(
        pending,
        std::make_shared<FenceExited>(Uuid::random(), "Gate", Date{}, std::vector<Location>{}, 5, 1,
                                      1, TriggerEngine::ql, state()),
        {});
  }
  const auto posted = [&] {
    std::size_t count = 0;
    for (const auto& message : logs_.messages(TriggerNotificationManager::kLoggerScope)) {
      if (message.starts_with(TriggerNotificationManager::kPostedPrefix)) ++count;
    }
    return count;
  };
  // Let every delivery finish, moving the manual clock over each back-off.
  for (int step = 0; step < 10000 && posted() < kCheckouts; ++step) {
    pumpUntil([&] { return posted() == kCheckouts || rig_.timers.armedCount() > 0; });
    if (posted() == kCheckouts) break;
    if (auto next = rig_.timers.nextFireIn()) rig_.timers.advance(*next);
  }
  ASSERT_EQ(posted(), static_cast<std::size_t>(kCheckouts));

  // The backend saw each chain's attempts 0, 1, ... once each, and one success per chain.
  const auto received = rig_.backend->received(LocalBackend::kEventPath);
  EXPECT_EQ(received.size(), static_cast<std::size_t>(kCheckouts + failures));
  std::map<std::string, std::vector<int>> attempts;
  for (const auto& request : received) {
    const auto body = json::parse(request.body).value();
    attempts[body["triggerChainId"].get<std::string>()].push_back(body["retryCount"].get<int>());
  }
  EXPECT_EQ(attempts.size(), chains.size());
  for (auto& [chain, counts] : attempts) {
    EXPECT_TRUE(chains.contains(chain));
    std::sort(counts.begin(), counts.end());
    for (std::size_t i = 0; i < counts.size(); ++i) EXPECT_EQ(counts[i], static_cast<int>(i));
  }
  pumpUntil([] { return MainQueue::shared()->runUntilIdle() == 0; });
  EXPECT_EQ(rig_.stored("TriggerEventNotification"), 0u);
}

}  // namespace
}  // namespace zanthe
