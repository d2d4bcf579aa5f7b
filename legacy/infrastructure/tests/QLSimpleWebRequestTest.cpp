// One web request against the local backend, with the background time it asks for.
#include "legacy/infrastructure/transport/QLSimpleWebRequest.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>

#include "legacy/infrastructure/tests/TransportTestSupport.hpp"
#include "testing/FakeBackgroundTaskService.hpp"

namespace zanthe {
namespace {

using namespace transport_test;

constexpr const char* kPath = "/zantheapi-v1/ping";

struct BackgroundCase {
  const char* name;
  bool grantsTime;
  bool expires;  // the time runs out while the exchange is under way
};

class QLSimpleWebRequestBackgroundTest : public ::testing::TestWithParam<BackgroundCase> {
 protected:
  std::unique_ptr<LocalBackend> backend_ = LocalBackend::start();
  std::shared_ptr<FakeBackgroundTaskService> tasks_ = std::make_shared<FakeBackgroundTaskService>();
  std::shared_ptr<Executor> queue_ = SerialQueue::create("web request test");
};

TEST_P(QLSimpleWebRequestBackgroundTest, TheTaskLastsAsLongAsTheExchange) {
  const BackgroundCase& c = GetParam();
  ASSERT_NE(backend_, nullptr);
  // An expiring exchange is held back so the time can run out first.
  backend_->script(kPath, {{.status = 200, .body = "pong", .delaySeconds = c.expires ? 0.3 : 0}});
  tasks_->setGrantsTime(c.grantsTime);

  auto web = QLSimpleWebRequest::create(HttpSession::create({}),
                                        HttpRequest{backend_->url(kPath), "POST"});
  web->setBackgroundTaskService(tasks_);
  web->setCallbackQueue(queue_);
  std::atomic<int> calls = 0;
  web->setResponseHandler([&calls](QLSimpleWebRequest&) { ++calls; });
  web->start();

  const auto task = web->backgroundTaskIdentifier();
  EXPECT_EQ(task != kBackgroundTaskInvalid, c.grantsTime);
  if (c.expires) {
    ASSERT_TRUE(pumpUntil([&] { return !backend_->received(kPath).empty(); }));
    EXPECT_TRUE(tasks_->expire(task));
  }
  ASSERT_TRUE(pumpUntil([&] { return calls > 0; }));
  backend_->stop();  // waits for a held-back answer, which must then be dropped
  queue_->sync([] {});

  EXPECT_EQ(calls, 1);
  if (c.expires) {
    ASSERT_TRUE(web->error().has_value());
    EXPECT_EQ(web->error()->domain, QLSimpleWebRequest::kErrorDomain);
    EXPECT_EQ(web->error()->code, QLSimpleWebRequest::kCancelled);
  } else {
    EXPECT_FALSE(web->error().has_value());
    EXPECT_EQ(web->responseData(), "pong");
  }
  EXPECT_TRUE(tasks_->activeTasks().empty());
  const auto ended = tasks_->endCalls();
  if (c.grantsTime) {
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], task);
  } else {
    EXPECT_TRUE(ended.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, QLSimpleWebRequestBackgroundTest,
                         ::testing::Values(BackgroundCase{"Answered", true, false},
                                           BackgroundCase{"AnsweredWithoutBackgroundTime", false,
                                                          false},
                                           BackgroundCase{"TimeRunsOut", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(QLSimpleWebRequestPromiseTest, ThePostSettlesWithTheDataOrTheError) {
  auto backend = LocalBackend::start();
  ASSERT_NE(backend, nullptr);
  struct Case {
    const char* name;
    BackendReply reply;
    std::optional<int> errorCode;  // nothing: fulfilled with the body
  };
  const Case cases[] = {
      {"answered", {.status = 200, .body = "pong"}, std::nullopt},
      {"answered empty", {.status = 204, .body = ""}, std::nullopt},
      {"not found", {.status = 404, .body = "gone"}, 404},
      {"unavailable", {.status = 503, .body = ""}, 503},
  };
  for (const auto& c : cases) {
    backend->script(kPath, {c.reply});
    auto posted = QLSimpleWebRequest::postRequestToURL(backend->url(kPath), "text/plain", "ping",
                                                       SerialQueue::create("promise test"));
    const auto settled = posted.waitFor(10);
    ASSERT_TRUE(settled.has_value()) << c.name;
    if (!c.errorCode) {
      ASSERT_TRUE(settled->has_value()) << c.name;
      EXPECT_EQ(**settled, c.reply.body) << c.name;
      continue;
    }
    ASSERT_FALSE(settled->has_value()) << c.name;
    const Error error = Error::from(settled->error());
    EXPECT_EQ(error.domain, QLSimpleWebRequest::kStatusErrorDomain) << c.name;
    EXPECT_EQ(error.code, *c.errorCode) << c.name;
  }
  const auto sent = backend->received(kPath);
  ASSERT_EQ(sent.size(), std::size(cases));
  EXPECT_EQ(sent[0].body, "ping");
  EXPECT_EQ(sent[0].method, "POST");
}

}  // namespace
}  // namespace zanthe
