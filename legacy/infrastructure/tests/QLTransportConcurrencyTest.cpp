// Requests sent from several threads while the session ends: each is answered exactly once
// (with its reply or as cancelled), and no table keeps an entry.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include "legacy/infrastructure/tests/TransportTestSupport.hpp"
#include "legacy/infrastructure/transport/QLPersistentRequestClient.hpp"
#include "legacy/infrastructure/transport/QLSessionManager.hpp"
#include "legacy/infrastructure/transport/QLSessionRequestClient.hpp"
#include "testing/FakeSecretStore.hpp"
#include "testing/ManualExecutor.hpp"

namespace zanthe {
namespace {

using namespace transport_test;

TEST(QLTransportConcurrencyTest, RequestsRacingALogOutAreEachAnsweredOnce) {
  auto registry = makeRegistry();
  auto backend = LocalBackend::start();
  ASSERT_NE(backend, nullptr);
  LegacyTransportBackend legacy(*backend, registry, kEndpointPath);
  legacy.acceptApiKey("key-1", "app-1");
  auto served = std::make_shared<DownloadedRuleSet>();
  served->name = "Stores";
  legacy.serveRuleSet(served);
  const auto endpoint = QLHTTPTransportServerAddressImpl(*Url::parse(legacy.endpointUrl()));
  auto http = std::make_shared<QLHTTPServerRequestClient>(
      std::make_shared<QLKorvaneStringConfiguration>(registry), endpoint,
      SerialQueue::create("concurrency test"), HttpSession::create({}));
  auto manager = QLSessionManager::create({
      .keychain = std::make_shared<Keychain>(std::make_shared<FakeSecretStore>()),
      .addressSource = [endpoint](const QLCredentials&, auto done) { done(endpoint); },
      .mainQueue = MainQueue::shared(),
      .engineQueue = std::make_shared<ManualExecutor>(),
  });
  auto session = std::make_shared<QLSessionRequestClient>(
      std::make_shared<QLPersistentRequestClient>(http), manager);
  manager->setRequestClient(session);
  manager->authenticateWithCredentials({"key-1"});
  ASSERT_TRUE(pumpUntil(
      [&] { return manager->authenticationState() == QLAuthenticationStateAuthenticated; }));

  constexpr int kThreads = 4;
  constexpr int kPerThread = 25;
  std::mutex mutex;
  std::map<QLTransportRequest*, int> answers;
  std::atomic<int> answered = 0;
  std::vector<QLTransportRequestPtr> requests;
  for (int i = 0; i < kThreads * kPerThread; ++i) requests.push_back(ruleSetRequest());

  std::vector<std::thread> senders;
  for (int t = 0; t < kThreads; ++t) {
    senders.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        session->beginDispatchRequest(
            requests[t * kPerThread + i],
            [&](const QLTransportRequestPtr& request, const QLObjectPtr& response) {
              const bool expected = QLIsCancellation(response) ||
                                    std::dynamic_pointer_cast<DownloadedRuleSet>(response);
              std::lock_guard lock(mutex);
              answers[request.get()] += expected ? 1 : 100;
              ++answered;
            },
            nullptr);
      }
    });
  }
  std::thread ender([&] { manager->logOut(); });
  for (auto& sender : senders) sender.join();
  ender.join();

  // A hundred exchanges on a loaded machine (or under a sanitizer) may take longer than one
  // exchange is given elsewhere. The bound lies beyond a request's own time-out and first retry,
  // so a slow answer is awaited while a request that is never answered still fails here.
  constexpr double kAllAnsweredSeconds = 120.0;
  ASSERT_TRUE(
      pumpUntil([&] { return answered.load() == kThreads * kPerThread; }, kAllAnsweredSeconds));
  std::lock_guard lock(mutex);
  for (const auto& request : requests) EXPECT_EQ(answers[request.get()], 1);
  EXPECT_EQ(http->pendingRequestCount(), 0u);
  EXPECT_EQ(session->pendingAuthenticatedRequestCount(), 0u);
}

}  // namespace
}  // namespace zanthe
