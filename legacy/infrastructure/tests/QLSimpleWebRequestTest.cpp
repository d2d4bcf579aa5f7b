// One web request against the local backend, with the background time it asks for.
#include "legacy/infrastructure/transport/QLSimpleWebRequest.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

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

}  // namespace
}  // namespace zanthe
