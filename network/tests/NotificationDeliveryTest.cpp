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
#include "events/TriggerNotificationManager.hpp"
#include "network/DataControllerEnvelopeStore.hpp"
#include "network/NotificationEnvelope.hpp"
#include "network/VeltrixNotificationPoster.hpp"
#include "network/tests/NetworkTestSupport.hpp"
#include "persistence/store/StoreLocation.hpp"
#include "testing/CapturingLogListener.hpp"
#include "testing/FakeNetworkReachability.hpp"
#include "testing/ManualClock.hpp"
#include "testing/ManualTimerService.hpp"
#include "testing/TemporaryDirectory.hpp"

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
  NotificationDeliveryTest() { setDataDirectoryOverride(directory_.path()); }
  ~NotificationDeliveryTest() override { setDataDirectoryOverride(std::nullopt); }

  std::size_t storedNotifications() {
    std::promise<std::size_t> count;
    controller_.fetchItems("TriggerEventNotification", std::nullopt, [&count](auto items) {
      count.set_value(items.has_value() ? items.value().size() : 999);
    });
    return count.get_future().get();
  }

  testing_support::ScopedContext context_;
  TemporaryDirectory directory_;
  ManualClock clock_;
  DataController controller_{DataController::Options{.clock = &clock_}};
  std::unique_ptr<LocalBackend> backend_ = testing_support::startBackend();
  std::shared_ptr<FakeNetwork> network_ = FakeNetwork::create(ReachabilityConnection::wifi);
  ManualTimerService timers_;
  VeltrixAPI client_{backend_->url(LocalBackend::kEventPath),
                     {.session = HttpSession::create({}),
                      .dataController = std::make_shared<DataControllerEnvelopeStore>(controller_),
                      .reachability = network_->factory(),
                      .timers = &timers_}};
  TriggerNotificationManager manager_{std::make_shared<VeltrixNotificationPoster>(client_),
                                      controller_, clock_};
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
  backend_->script(LocalBackend::kEventPath, replies);
  backend_->setDefaultReply(LocalBackend::kEventPath, {.status = 200, .body = ""});

  std::set<std::string> chains;
  for (int i = 0; i < kCheckouts; ++i) {
    auto pending = pendingEvent();
    chains.insert(pending->triggerChainId().toString());
    std::promise<bool> stored;
    controller_.insert(
        pending, [&stored](std::expected<void, Error> done) { stored.set_value(bool(done)); });
    ASSERT_TRUE(stored.get_future().get());
    manager_.checkout(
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
    pumpUntil([&] { return posted() == kCheckouts || timers_.armedCount() > 0; });
    if (posted() == kCheckouts) break;
    if (auto next = timers_.nextFireIn()) timers_.advance(*next);
  }
  ASSERT_EQ(posted(), static_cast<std::size_t>(kCheckouts));

  // The backend saw each chain's attempts 0, 1, ... once each, and one success per chain.
  const auto received = backend_->received(LocalBackend::kEventPath);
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
  EXPECT_EQ(storedNotifications(), 0u);
}

}  // namespace
}  // namespace zanthe
