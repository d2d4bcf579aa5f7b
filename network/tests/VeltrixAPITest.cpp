#include "network/VeltrixAPI.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "network/UnitResponse.hpp"
#include "network/tests/NetworkTestSupport.hpp"
#include "testing/FakeNetworkReachability.hpp"
#include "testing/InMemoryEnvelopeStore.hpp"
#include "testing/ManualTimerService.hpp"
#include "testing/TestEnvelope.hpp"

namespace zanthe {
namespace {

using testing_support::pumpUntil;
using Outcome = VeltrixAPI::Outcome<UnitResponse>;

constexpr const char* kChain = "chain-1";

// What an outcome reads as: "void", "decodable" or the error's description.
std::string text(const Outcome& outcome) {
  if (!outcome) return outcome.error().description();
  return outcome->isVoid() ? "void" : "decodable";
}

class VeltrixAPITest : public ::testing::Test {
 protected:
  struct Delivery {
    std::vector<Outcome> outcomes;
    // Whether the record was still stored when the completion ran.
    std::vector<bool> storedAtCompletion;
  };

  std::shared_ptr<Delivery> post(std::shared_ptr<const Envelope> envelope,
                                 RetryStrategy strategy = RetryStrategy::tryFor(86400)) {
    auto delivery = std::make_shared<Delivery>();
    client_.post<UnitResponse>(std::move(envelope), strategy, [this, delivery](Outcome outcome) {
      delivery->outcomes.push_back(std::move(outcome));
      delivery->storedAtCompletion.push_back(store_->storedRetryCount(kChain).has_value());
    });
    return delivery;
  }

  std::size_t posts() const { return backend_->received(LocalBackend::kEventPath).size(); }

  // Waits for the delivery to end, moving the manual clock over each back-off; the delays seen.
  std::vector<double> finish(const Delivery& delivery) {
    std::vector<double> delays;
    while (delivery.outcomes.empty()) {
      EXPECT_TRUE(
          pumpUntil([&] { return !delivery.outcomes.empty() || timers_.armedCount() > 0; }));
      if (!delivery.outcomes.empty() || timers_.armedCount() == 0) break;
      const double next = *timers_.nextFireIn();
      delays.push_back(next);
      timers_.advance(next);
    }
    pumpUntil([] { return MainQueue::shared()->runUntilIdle() == 0; });
    return delays;
  }

  testing_support::ScopedContext context_;
  std::unique_ptr<LocalBackend> backend_ = testing_support::startBackend();
  std::shared_ptr<InMemoryEnvelopeStore> store_ = std::make_shared<InMemoryEnvelopeStore>();
  std::shared_ptr<FakeNetwork> network_ = FakeNetwork::create(ReachabilityConnection::wifi);
  ManualTimerService timers_;
  VeltrixAPI client_{backend_->url(LocalBackend::kEventPath),
                     {.session = HttpSession::create({}),
                      .dataController = store_,
                      .reachability = network_->factory(),
                      .timers = &timers_}};
};

TEST_F(VeltrixAPITest, AServerAnsweringUnavailableForEverGetsFourteenPosts) {
  backend_->setDefaultReply(LocalBackend::kEventPath, {.status = 503, .body = ""});
  auto delivery = post(TestEnvelope::make(kChain, "checkIn", 0));
  const auto delays = finish(*delivery);

  EXPECT_EQ(posts(), 14u);
  EXPECT_EQ(delays, (std::vector<double>{30, 60, 120, 240, 480, 960, 1920, 3840, 7680, 15360, 30720,
                                         61440, 122880}));
  ASSERT_EQ(delivery->outcomes.size(), 1u);
  EXPECT_EQ(text(delivery->outcomes[0]),
            "VeltrixApiError.unexpectedBehaviour: VeltrixApiError.restResponse: 503");
  EXPECT_EQ(store_->storedRetryCount(kChain), 13) << "nothing is deleted on final failure";
}

TEST_F(VeltrixAPITest, AnswersThatEndTheDelivery) {
  const struct {
    const char* name;
    std::vector<BackendReply> replies;
    std::size_t posts;
    std::string outcome;
  } cases[] = {
      {"404 is refused and deleted", {{.status = 404}}, 1, "VeltrixApiError.restResponse: 404"},
      {"200 {}", {{.status = 200, .body = "{}"}}, 1, "decodable"},
      {"200 empty", {{.status = 200, .body = ""}}, 1, "decodable"},
      {"204 empty", {{.status = 204, .body = ""}}, 1, "void"},
      // A 204 carries no body on the wire (the server drops it, the client reads none), so it
      // arrives as the empty 204; the mapping's own test covers a 204 that reports a body.
      {"204 with a body", {{.status = 204, .body = "{}"}}, 1, "void"},
      {"a dropped connection is retried",
       {{.dropConnection = true}, {.status = 200}},
       2,
       "decodable"},
      {"429 is retried", {{.status = 429}, {.status = 200}}, 2, "decodable"},
      {"408 is retried", {{.status = 408}, {.status = 200}}, 2, "decodable"},
      {"302 is retried", {{.status = 302, .body = ""}, {.status = 204, .body = ""}}, 2, "void"},
  };
  for (const auto& c : cases) {
    auto backend = testing_support::startBackend();
    auto store = std::make_shared<InMemoryEnvelopeStore>();
    VeltrixAPI client{backend->url(LocalBackend::kEventPath),
                      {.session = HttpSession::create({}),
                       .dataController = store,
                       .reachability = network_->factory(),
                       .timers = &timers_}};
    backend->script(LocalBackend::kEventPath, c.replies);
    std::vector<Outcome> outcomes;
    bool storedAtCompletion = false;
    client.post<UnitResponse>(TestEnvelope::make(kChain, "checkIn", 0),
                              RetryStrategy::tryFor(86400), [&](Outcome outcome) {
                                outcomes.push_back(std::move(outcome));
                                storedAtCompletion = store->storedCount() == 1;
                              });
    while (outcomes.empty()) {
      ASSERT_TRUE(pumpUntil([&] { return !outcomes.empty() || timers_.armedCount() > 0; }))
          << c.name;
      if (outcomes.empty()) timers_.advance(*timers_.nextFireIn());
    }
    pumpUntil([] { return MainQueue::shared()->runUntilIdle() == 0; });
    EXPECT_EQ(backend->received(LocalBackend::kEventPath).size(), c.posts) << c.name;
    ASSERT_EQ(outcomes.size(), 1u) << c.name;
    EXPECT_EQ(text(outcomes[0]), c.outcome) << c.name;
    EXPECT_TRUE(storedAtCompletion) << c.name << ": the completion runs before the deletion";
    EXPECT_EQ(store->storedCount(), 0u) << c.name;
  }
}

TEST_F(VeltrixAPITest, StoresTheEnvelopeThenEveryAttemptsCopyThenDeletes) {
  backend_->script(LocalBackend::kEventPath, {{.status = 500}, {.status = 200}});
  auto delivery = post(TestEnvelope::make(kChain, "checkIn", 2));
  finish(*delivery);
  EXPECT_EQ(store_->operations(),
            (std::vector<std::string>{"insert 2", "insert 2", "insert 3", "remove"}));
  const auto received = backend_->received(LocalBackend::kEventPath);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(headerValue(received[0].headers, "Content-Type"), "application/json");
  EXPECT_EQ(received[0].method, "POST");
  EXPECT_EQ(received[0].body, "{}");
}

TEST_F(VeltrixAPITest, OfflineNothingIsSentUntilTheNetworkComesBack) {
  network_->setConnection(ReachabilityConnection::none);
  auto delivery = post(TestEnvelope::make(kChain, "checkIn", 0));
  ASSERT_TRUE(pumpUntil([&] { return network_->startedCount() == 1; }));
  MainQueue::shared()->runUntilIdle();
  EXPECT_EQ(posts(), 0u);
  EXPECT_TRUE(delivery->outcomes.empty());
  EXPECT_EQ(store_->storedRetryCount(kChain), 0) << "kept while offline";

  network_->setConnection(ReachabilityConnection::wifi);
  finish(*delivery);
  EXPECT_EQ(posts(), 1u);
  ASSERT_EQ(delivery->outcomes.size(), 1u);
  EXPECT_EQ(text(delivery->outcomes[0]), "decodable");
}

TEST_F(VeltrixAPITest, AReachabilityChangeRacingTheMonitorsStartIsNotMissed) {
  network_->setConnection(ReachabilityConnection::none);
  network_->setOnStart([network = std::weak_ptr<FakeNetwork>(network_)] {
    network.lock()->setConnectionSilently(ReachabilityConnection::wifi);
  });
  auto delivery = post(TestEnvelope::make(kChain, "checkIn", 0));
  finish(*delivery);
  EXPECT_EQ(posts(), 1u);
  ASSERT_EQ(delivery->outcomes.size(), 1u);
}

TEST_F(VeltrixAPITest, ASecondPostOfTheSamePairInFlightSendsNothingAndSharesTheOutcome) {
  network_->setConnection(ReachabilityConnection::none);
  auto first = post(TestEnvelope::make(kChain, "checkIn", 0));
  auto again = post(TestEnvelope::make(kChain, "checkIn", 0));
  auto otherType = post(TestEnvelope::make(kChain, "checkOut", 0));
  ASSERT_TRUE(pumpUntil([&] { return network_->startedCount() == 2; }));
  network_->setConnection(ReachabilityConnection::wifi);
  finish(*first);
  finish(*otherType);
  EXPECT_EQ(posts(), 2u) << "one per (chain, type) pair";
  EXPECT_EQ(first->outcomes.size(), 1u);
  EXPECT_EQ(again->outcomes.size(), 1u);
  EXPECT_EQ(otherType->outcomes.size(), 1u);

  // Once the delivery ended, the pair may be posted again.
  auto later = post(TestEnvelope::make(kChain, "checkIn", 0));
  finish(*later);
  EXPECT_EQ(posts(), 3u);
}

TEST_F(VeltrixAPITest, FailuresBeforeAnyRequestIsSent) {
  const struct {
    const char* name;
    std::function<void(InMemoryEnvelopeStore&, FakeNetwork&)> arrange;
    std::optional<std::string> body;
    std::string outcome;
    std::optional<std::int16_t> stored;
  } cases[] = {
      {"the first store fails", [](auto& store, auto&) { store.failInsertsFrom(0); }, "{}",
       "VeltrixApiError.unexpectedBehaviour: The insert failed.", std::nullopt},
      {"the attempt's copy cannot be stored", [](auto& store, auto&) { store.failInsertsFrom(1); },
       "{}", "VeltrixApiError.unexpectedBehaviour: The insert failed.", 0},
      {"no monitor can be created", [](auto&, auto& network) { network.setCreationFails(true); },
       "{}", "VeltrixApiError.unexpectedBehaviour: No monitor can be created.", 0},
      {"the monitor cannot start",
       [](auto&, auto& network) {
         network.setConnection(ReachabilityConnection::none);
         network.setStartFails(true);
       },
       "{}", "VeltrixApiError.unexpectedBehaviour: The notifier cannot start.", 0},
      {"the request cannot be built", [](auto&, auto&) {}, std::nullopt,
       "VeltrixApiError.unexpectedBehaviour: The envelope cannot be encoded.", 0},
  };
  for (const auto& c : cases) {
    store_ = std::make_shared<InMemoryEnvelopeStore>();
    network_ = FakeNetwork::create(ReachabilityConnection::wifi);
    client_ = VeltrixAPI{backend_->url(LocalBackend::kEventPath),
                         {.session = HttpSession::create({}),
                          .dataController = store_,
                          .reachability = network_->factory(),
                          .timers = &timers_}};
    c.arrange(*store_, *network_);
    auto delivery =
        post(TestEnvelope::make(kChain, "checkIn", 0, c.body), RetryStrategy::noRetry());
    finish(*delivery);
    EXPECT_EQ(posts(), 0u) << c.name;
    ASSERT_EQ(delivery->outcomes.size(), 1u) << c.name;
    EXPECT_EQ(text(delivery->outcomes[0]), c.outcome) << c.name;
    EXPECT_EQ(store_->storedRetryCount(kChain), c.stored) << c.name;
  }
}

TEST_F(VeltrixAPITest, AFailedDeletionLeavesTheRecordAfterTheCompletion) {
  store_->setRemoveFails(true);
  auto delivery = post(TestEnvelope::make(kChain, "checkIn", 0));
  finish(*delivery);
  ASSERT_EQ(delivery->outcomes.size(), 1u);
  EXPECT_EQ(text(delivery->outcomes[0]), "decodable");
  EXPECT_EQ(store_->storedRetryCount(kChain), 0);
}

TEST_F(VeltrixAPITest, AnEnvelopeAtItsLastAttemptIsSentOnce) {
  backend_->setDefaultReply(LocalBackend::kEventPath, {.status = 500});
  auto delivery = post(TestEnvelope::make(kChain, "checkIn", 13));
  finish(*delivery);
  EXPECT_EQ(posts(), 1u);
  EXPECT_EQ(store_->storedRetryCount(kChain), 13);
}

}  // namespace
}  // namespace zanthe
