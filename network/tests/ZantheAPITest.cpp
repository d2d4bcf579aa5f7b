#include "network/ZantheAPI.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/scheduling/DefaultScheduler.hpp"
#include "network/ZantheAPIs.hpp"
#include "network/tests/NetworkTestSupport.hpp"
#include "testing/CapturingLogListener.hpp"
#include "testing/ImmediateExecutor.hpp"
#include "testing/ManualExecutor.hpp"
#include "testing/ManualTimerService.hpp"
#include "zones/pagination/Pagination.hpp"

namespace zanthe {
namespace {

using testing_support::pumpUntil;

std::string bundledPage() {
  std::ifstream in(std::string(ZANTHE_SOURCE_DIR) + "/examples/data/zones.json");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The promise's result, waited for without pumping the main queue (the facade settles on the
// session's thread).
template <class T>
typename Promise<T>::Result settled(const Promise<T>& promise) {
  auto result = promise.waitFor(10.0);
  EXPECT_TRUE(result.has_value()) << "the promise did not settle";
  return result.value_or(typename Promise<T>::Result(std::unexpect, nullptr));
}

class ZantheAPITest : public ::testing::Test {
 protected:
  testing_support::ScopedContext context_;
  std::unique_ptr<LocalBackend> backend_ = testing_support::startBackend();
  std::shared_ptr<ZantheAPI> api_ =
      std::make_shared<ZantheAPI>(std::make_shared<DefaultHttpClient>(HttpSession::create({})));
};

TEST_F(ZantheAPITest, TelemetryRepliesAreDecodedButNotInterpreted) {
  auto configuration = context_->configuration();
  configuration.telemetryEndpoint = backend_->url(LocalBackend::kTelemetryPath);
  context_->setConfiguration(configuration);
  const struct {
    const char* name;
    BackendReply reply;
    std::optional<std::string> status;  // none: rejected
  } cases[] = {
      {"any status text", {.body = R"({"status":"error"})"}, "error"},
      {"without status", {.body = R"({"other":1})"}, std::nullopt},
      {"an empty 2xx body", {.body = ""}, std::nullopt},
      {"a non-2xx reply is never decoded",
       {.status = 500, .body = R"({"status":"ok"})"},
       std::nullopt},
  };
  for (const auto& c : cases) {
    backend_->script(LocalBackend::kTelemetryPath, {c.reply});
    const auto result = settled(api_->sendTelemetryEnvelope(json::Value{{"events", 1}}));
    if (c.status) {
      ASSERT_TRUE(result.has_value()) << c.name;
      EXPECT_EQ(result->status, *c.status) << c.name;
    } else {
      EXPECT_FALSE(result.has_value()) << c.name;
    }
  }
  const auto received = backend_->received(LocalBackend::kTelemetryPath);
  ASSERT_EQ(received.size(), 4u);
  EXPECT_EQ(received[0].method, "POST");
  EXPECT_EQ(received[0].body, R"({"events":1})");
}

TEST_F(ZantheAPITest, RejectionsCarryTheirKind) {
  const struct {
    const char* name;
    BackendReply reply;
    std::string expected;
  } cases[] = {
      {"status error", {.status = 404}, "Access Denied: Error 404"},
      {"empty body", {.body = ""}, "dataCorrupted"},
      {"wrong shape", {.body = "[1]"}, "typeMismatch"},
  };
  for (const auto& c : cases) {
    backend_->script(LocalBackend::kTelemetryPath, {c.reply});
    const auto result = settled(
        api_->fetch<TelemetryResponse>(HttpRequest{backend_->url(LocalBackend::kTelemetryPath)}));
    ASSERT_FALSE(result.has_value()) << c.name;
    EXPECT_NE(Error::from(result.error()).localizedDescription.find(c.expected), std::string::npos)
        << c.name << ": " << Error::from(result.error()).localizedDescription;
  }
}

TEST_F(ZantheAPITest, DownloadsAndDecodesAPage) {
  backend_->servePage(bundledPage());
  const auto request = PageRequest::make(
      PageRequestType::paging, Location{.coordinate = {52.52, 13.40}, .horizontalAccuracy = 10});
  const auto page = settled(api_->fetchPage(request, backend_->url(LocalBackend::kPagePath)));
  ASSERT_TRUE(page.has_value()) << Error::from(page.error()).localizedDescription;
  EXPECT_EQ(page->zones.size(), 31u);
  EXPECT_EQ(page->ruleDownloadInterval, 3600);
  const auto received = backend_->received(LocalBackend::kPagePath);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].body, json::encodeText(request.encode()));
}

TEST_F(ZantheAPITest, ThePaginatorDownloadsARealPage) {
  backend_->servePage(bundledPage());
  ManualTimerService timers;
  auto queue = std::make_shared<ManualExecutor>("pagination");
  auto immediate = std::make_shared<ImmediateExecutor>();
  PaginationEnvironment environment;
  environment.api = api_;
  environment.queue = queue;
  environment.clock = &timers.clock();
  environment.scheduler =
      std::make_shared<DefaultScheduler>(DispatchTimerContext{&timers, immediate, immediate});
  environment.requestSources = PageRequestSources::system();
  environment.requestSources.clock = &timers.clock();
  auto pagination = Pagination::create(backend_->url(LocalBackend::kPagePath), environment);

  pagination->setEnabled(true);
  timers.advance(61);
  pagination->setLocation(Location{.coordinate = {52.5244, 13.3866}, .horizontalAccuracy = 10});
  // The answer hops onto the paginator's queue from the network thread.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!pagination->currentPage().lastValue() && std::chrono::steady_clock::now() < deadline) {
    if (queue->runAll() == 0) std::this_thread::yield();
  }
  ASSERT_TRUE(pagination->currentPage().lastValue());
  EXPECT_EQ(pagination->currentPage().lastValue()->zones.size(), 31u);
  const auto received = backend_->received(LocalBackend::kPagePath);
  ASSERT_EQ(received.size(), 1u);
  const auto body = json::parse(received[0].body);
  ASSERT_TRUE(body);
  EXPECT_EQ((*body)["requestType"], "paging");
  EXPECT_EQ(headerValue(received[0].headers, "ql-device-id"),
            "0a1b2c3d-4e5f-6789-abcd-ef0123456789");
}

class GlobalConfigurationLookupTest : public ZantheAPITest {
 protected:
  struct Answer {
    std::optional<Url> url;
    std::optional<Error> error;
    bool onMainQueue = false;
    std::optional<Url> notificationUrlSeen;
  };

  Answer lookUp(const std::string& apiKey) {
    std::optional<Answer> answer;
    std::thread caller([&] {
      ZantheAPIs::getZantheAPIUrl(
          apiKey,
          [&](std::optional<Url> url, std::optional<Error> error) {
            answer = Answer{std::move(url), std::move(error), MainQueue::shared()->isCurrent(),
                            ZantheSDKContext::shared()->notificationUrl()};
          },
          api_);
    });
    caller.join();
    EXPECT_TRUE(pumpUntil([&] { return answer.has_value(); }));
    return answer.value_or(Answer{});
  }

  std::string record(const std::string& extra) const {
    return R"({"apiKey":"key-1",)" + extra + R"("zantheApiUrl":")" + backend_->baseUrl() + "/api/" +
           R"(","notificationUrl":")" + backend_->baseUrl() + LocalBackend::kEventPath + R"("})";
  }

  void SetUp() override { context_->setGlobalUrl(backend_->globalUrl()); }
};

TEST_F(GlobalConfigurationLookupTest, ValidRecordsSetTheNotificationUrlBeforeTheCompletion) {
  for (const std::string& extra :
       {std::string(), std::string(R"("projectId":null,)"), std::string(R"("projectId":"p",)"),
        std::string(R"("unknown":[1,2],)")}) {
    context_->setNotificationUrl(std::nullopt);
    backend_->serveGlobalConfig("key-1", record(extra));
    const Answer answer = lookUp("key-1");
    ASSERT_TRUE(answer.url) << extra;
    EXPECT_EQ(answer.url->toString(), backend_->baseUrl() + "/api/");
    EXPECT_FALSE(answer.error);
    EXPECT_TRUE(answer.onMainQueue);
    EXPECT_EQ(answer.notificationUrlSeen, backend_->url(LocalBackend::kEventPath)) << extra;
  }
  const auto received = backend_->received("/config/key-1.json");
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received[0].method, "GET");
  EXPECT_EQ(headerValue(received[0].headers, "Content-Type"), "application/json");
}

TEST_F(GlobalConfigurationLookupTest, AnyKeyReachesItsRecordAsOneSegment) {
  for (const std::string key : {"a+b~c", "secret key/..", "k?x=1#f", "k%2F", "\xC3\xA9"}) {
    backend_->serveGlobalConfig(key, record(""));
    const Answer answer = lookUp(key);
    ASSERT_TRUE(answer.url) << key << ": " << answer.error.value_or(Error{}).localizedDescription;
    EXPECT_EQ(backend_->received(LocalBackend::kConfigPathPrefix + key + ".json").size(), 1u)
        << key;
  }
}

TEST_F(GlobalConfigurationLookupTest, FailuresLeaveTheContextUnchanged) {
  const Url before = *Url::parse("https://events.example/previous");
  const struct {
    const char* name;
    std::string apiKey;
    std::optional<std::string> record;
    std::string expected;
  } cases[] = {
      {"no notification URL", "key-1",
       R"({"apiKey":"key-1","zantheApiUrl":"https://api.example/"})", "keyNotFound"},
      {"no record for the key", "key-404", std::nullopt, "Access Denied: Error 404"},
      {"a URL that is not usable", "key-1",
       R"({"apiKey":"key-1","zantheApiUrl":"ftp://x/","notificationUrl":"https://e.example/"})",
       "cannot be used"},
      {"a key that finds no record", "secret key/..", std::nullopt, "Access Denied: Error 404"},
      {"an empty key", "", std::nullopt, "API key is empty"},
  };
  LogCapture capture;
  for (const auto& c : cases) {
    context_->setNotificationUrl(before);
    if (c.record) backend_->serveGlobalConfig(c.apiKey, *c.record);
    const Answer answer = lookUp(c.apiKey);
    EXPECT_FALSE(answer.url) << c.name;
    ASSERT_TRUE(answer.error) << c.name;
    EXPECT_NE(answer.error->localizedDescription.find(c.expected), std::string::npos)
        << c.name << ": " << answer.error->localizedDescription;
    EXPECT_EQ(answer.error->localizedDescription.find("secret key"), std::string::npos);
    EXPECT_TRUE(answer.onMainQueue) << c.name;
    EXPECT_EQ(context_->notificationUrl(), before) << c.name;
  }
  const auto lines = capture.messages(ZantheAPIs::kLoggerScope);
  EXPECT_EQ(lines.size(), std::size(cases));
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("secret"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace zanthe
