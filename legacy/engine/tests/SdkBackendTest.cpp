// The backend rig as the SDK's own clients see it: the global configuration lookup leads the
// product API, the event API and the older transport to the one server, the transport
// authenticates the rig's key only and downloads the served rule set, and the event API's record
// tells each notification from its retries.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "core/context/ZantheSDKContext.hpp"
#include "legacy/infrastructure/notation/QLKorvaneConfiguration.hpp"
#include "legacy/infrastructure/transport/QLHTTPServerRequestClient.hpp"
#include "legacy/infrastructure/transport/QLSessionManager.hpp"
#include "legacy/rules/filters/QLFilters.hpp"
#include "legacy/rules/geometry/QLCircle.hpp"
#include "legacy/rules/provider/QLNotationRuleSetSerializer.hpp"
#include "legacy/rules/provider/QLTransportRulesDownloader.hpp"
#include "network/ZantheAPI.hpp"
#include "network/ZantheAPIs.hpp"
#include "platform/MainQueue.hpp"
#include "testing/FakeSecretStore.hpp"
#include "testing/ImmediateExecutor.hpp"
#include "testing/ManualExecutor.hpp"
#include "testing/SdkBackend.hpp"

namespace zanthe {
namespace {

constexpr const char* kApiKey = "rig-key-1";

std::shared_ptr<QLRuleSet> ruleSetOf(const std::vector<std::string>& fenceIds) {
  QLRuleSet::Rules rules;
  for (const auto& id : fenceIds) {
    auto fence = std::make_shared<QLRuleFence>(id, id, QLFence::kHighAccuracy,
                                               std::make_shared<QLCircle>(QLPoint(10, 50), 100));
    rules.push_back(
        QLRule::ruleWithFilter(std::make_shared<QLFenceFilter>(fence), QLArray::Items{}));
  }
  return QLRuleSet::ruleSetWithRules(rules);
}

class SdkBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rig_ = SdkBackend::start({.apiKey = kApiKey});
    ASSERT_NE(rig_, nullptr);
    previousGlobalUrl_ = ZantheSDKContext::shared()->globalUrl();
    ZantheSDKContext::shared()->setGlobalUrl(rig_->globalUrl());
  }
  void TearDown() override { ZantheSDKContext::shared()->setGlobalUrl(previousGlobalUrl_); }

  // The product API address the global configuration lookup gives, or its error text.
  std::string lookUp(const std::string& apiKey) {
    std::promise<std::string> answer;
    ZantheAPIs::getZantheAPIUrl(
        apiKey,
        [&](std::optional<Url> url, std::optional<Error> error) {
          answer.set_value(url ? url->toString() : "error: " + error->localizedDescription);
        },
        ZantheAPI::shared(), std::make_shared<ImmediateExecutor>());
    return answer.get_future().get();
  }

  // Posts `body` to the event API and waits for the answer.
  void postEvent(const std::string& body) {
    std::promise<void> done;
    HttpRequest request{*Url::parse(rig_->notificationUrl()), "POST"};
    request.body = body;
    ZantheAPI::shared()->httpClient()->perform(request,
                                               [&](HttpClientResult) { done.set_value(); });
    done.get_future().get();
  }

  std::unique_ptr<SdkBackend> rig_;
  std::string previousGlobalUrl_;
};

TEST_F(SdkBackendTest, TheGlobalRecordPointsTheProductAndEventApisAtTheRig) {
  EXPECT_EQ(lookUp(kApiKey), rig_->productApiUrl());
  const auto notification = ZantheSDKContext::shared()->notificationUrl();
  ASSERT_TRUE(notification.has_value());
  EXPECT_EQ(notification->toString(), rig_->notificationUrl());
  EXPECT_EQ(rig_->globalConfigRequests().size(), 1u);

  // Another key has no record: the lookup fails and its text does not carry the key.
  const std::string other = lookUp("not-the-rig-key");
  EXPECT_EQ(other.rfind("error: ", 0), 0u) << other;
  EXPECT_EQ(other.find("not-the-rig-key"), std::string::npos) << other;
}

TEST_F(SdkBackendTest, TheTransportAuthenticatesTheRigKeyAndDownloadsTheServedRuleSet) {
  const auto text = QLNotationRuleSetSerializer().encode(*ruleSetOf({"depot", "gate"}));
  ASSERT_TRUE(text.has_value());
  rig_->serveRuleSetNotation(*text);

  const auto endpoint = QLHTTPTransportServerAddressImpl(*Url::parse(lookUp(kApiKey)));
  auto callbacks = std::make_shared<ManualExecutor>("transport");
  auto client = std::make_shared<QLHTTPServerRequestClient>(
      std::make_shared<QLKorvaneStringConfiguration>(QLTransportRulesDownloader::typeRegistry()),
      endpoint, callbacks);
  const auto pump = [&](const std::function<bool()>& done) {
    return MainQueue::shared()->runUntil(
        [&] {
          callbacks->runAll();
          return done();
        },
        10.0);
  };

  struct Case {
    const char* key;
    std::int64_t state;
  };
  const Case cases[] = {{"someone-else", 0}, {kApiKey, QLAuthenticationStateAuthenticated}};
  for (const auto& c : cases) {
    auto manager = QLSessionManager::create({
        .keychain = std::make_shared<Keychain>(std::make_shared<FakeSecretStore>()),
        .addressSource = [endpoint](const QLCredentials&, auto done) { done(endpoint); },
        .mainQueue = MainQueue::shared(),
        .engineQueue = std::make_shared<ImmediateExecutor>(),
        .installationID = "install-1",
        .redirectionObserver = nullptr,
    });
    manager->setRequestClient(client);
    manager->authenticateWithCredentials(QLCredentials::credentialsWithApiKey(c.key));
    EXPECT_TRUE(pump([&] { return manager->authenticationState() != 1; })) << c.key;
    EXPECT_EQ(manager->authenticationState(), c.state) << c.key;
  }
  EXPECT_EQ(rig_->authenticationRequests().size(), 2u);

  std::optional<std::expected<QLRulesResponse, Error>> answer;
  QLTransportRulesDownloader downloader(client, "install-1");
  downloader.downloadRules(QLCredentials::credentialsWithApiKey(kApiKey), std::nullopt,
                           [&](std::expected<QLRulesResponse, Error> a) { answer = std::move(a); });
  ASSERT_TRUE(pump([&] { return answer.has_value(); }));
  ASSERT_TRUE(answer->has_value()) << answer->error().localizedDescription;
  std::vector<std::string> ids;
  for (const auto& fence : (*answer)->rulesSet->fences()) ids.push_back(fence->ID().value_or(""));
  EXPECT_EQ(ids, (std::vector<std::string>{"depot", "gate"}));
  // With the rig's device configuration: the framework's engine, telemetry to the rig.
  ASSERT_NE((*answer)->configuration, nullptr);
  EXPECT_EQ(*(*answer)->configuration, rig_->deviceConfiguration());
  EXPECT_EQ((*answer)->configuration->triggerEngine, "QL");
  EXPECT_EQ((*answer)->configuration->applicationLoggingEnabled, false);
  EXPECT_EQ((*answer)->configuration->telemetry->telemetryEndpoint, rig_->telemetryUrl());
}

TEST_F(SdkBackendTest, EachNotificationIsCountedOnceWithItsRetries) {
  const std::string checkIn =
      R"({"triggerChainId":"c1","notificationType":"CHECK_IN","retryCount":0,)"
      R"("zoneInfo":{"id":"z1","name":"Depot"},"triggerEvents":[{"eventType":"FENCE_ENTERED",)"
      R"("fenceId":"f1","fenceName":"Depot gate","eventTime":"2026-06-01T08:00:00Z"}]})";
  const std::string retried =
      R"({"triggerChainId":"c1","notificationType":"CHECK_IN","retryCount":1})";
  const std::string checkOut = R"({"triggerChainId":"c1","notificationType":"CHECK_OUT"})";
  for (const auto* body : {&checkIn, &retried, &checkOut}) postEvent(*body);
  // Bodies that hold no notification are kept in the raw record only.
  for (const char* body : {"", "not json", "[1,2]", R"({"notificationType":"CHECK_IN"})"}) {
    postEvent(body);
  }

  const auto received = rig_->triggerEventNotifications();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].notificationType, "CHECK_IN");
  EXPECT_EQ(received[0].deliveries, 2u);
  EXPECT_EQ(received[0].zoneId, "z1");
  EXPECT_EQ(received[0].zoneName, "Depot");
  EXPECT_EQ(received[0].eventTypes, (std::vector<std::string>{"FENCE_ENTERED"}));
  EXPECT_EQ(received[0].fenceIds, (std::vector<std::string>{"f1"}));
  EXPECT_EQ(received[0].fenceNames, (std::vector<std::string>{"Depot gate"}));
  EXPECT_EQ(received[0].eventTimes, (std::vector<std::string>{"2026-06-01T08:00:00Z"}));
  EXPECT_EQ(received[1].notificationType, "CHECK_OUT");
  EXPECT_EQ(received[1].deliveries, 1u);
  EXPECT_EQ(rig_->eventRequests().size(), 7u);
}

}  // namespace
}  // namespace zanthe
