#include "network/ObjcVeltrixAPITriggers.hpp"

#include <gtest/gtest.h>

#include "network/tests/NetworkTestSupport.hpp"
#include "testing/FakeNetworkReachability.hpp"
#include "testing/InMemoryEnvelopeStore.hpp"
#include "testing/ManualTimerService.hpp"
#include "testing/TestEnvelope.hpp"

namespace zanthe {
namespace {

using testing_support::pumpUntil;

TEST(ObjcVeltrixAPITriggersTest, CallsOneCallbackOnceWhenTheDeliveryEnds) {
  const struct {
    const char* name;
    BackendReply reply;
    std::size_t posts;
    std::optional<std::string> failure;  // none: success
  } cases[] = {
      {"404", {.status = 404}, 1, "VeltrixApiError.restResponse: 404"},
      {"200 {}", {.status = 200, .body = "{}"}, 1, std::nullopt},
      {"503 for ever",
       {.status = 503},
       14,
       "VeltrixApiError.unexpectedBehaviour: VeltrixApiError.restResponse: 503"},
  };
  testing_support::ScopedContext context;
  for (const auto& c : cases) {
    auto backend = testing_support::startBackend();
    backend->setDefaultReply(LocalBackend::kEventPath, c.reply);
    ManualTimerService timers;
    auto store = std::make_shared<InMemoryEnvelopeStore>();
    ObjcVeltrixAPITriggers bridge(
        backend->url(LocalBackend::kEventPath),
        {.session = HttpSession::create({}),
         .dataController = store,
         .retryDelaySeed = 1,
         .reachability = FakeNetwork::create(ReachabilityConnection::wifi)->factory(),
         .timers = &timers});
    EXPECT_EQ(bridge.client().retryDelaySeed(), 30) << "the bridge keeps its own seed";
    int successes = 0;
    std::vector<std::string> failures;
    bridge.postWithNotification(
        TestEnvelope::make("chain", "checkIn", 0), [&] { ++successes; },
        [&](const ApiError& e) { failures.push_back(e.description()); });
    while (successes + failures.size() == 0) {
      ASSERT_TRUE(pumpUntil([&] {
        return successes + failures.size() > 0 || timers.armedCount() > 0;
      })) << c.name;
      if (successes + failures.size() == 0) timers.advance(*timers.nextFireIn());
    }
    MainQueue::shared()->runUntilIdle();
    EXPECT_EQ(backend->received(LocalBackend::kEventPath).size(), c.posts) << c.name;
    if (c.failure) {
      EXPECT_EQ(successes, 0) << c.name;
      EXPECT_EQ(failures, std::vector<std::string>{*c.failure}) << c.name;
    } else {
      EXPECT_EQ(successes, 1) << c.name;
      EXPECT_TRUE(failures.empty()) << c.name;
    }
  }
}

}  // namespace
}  // namespace zanthe
