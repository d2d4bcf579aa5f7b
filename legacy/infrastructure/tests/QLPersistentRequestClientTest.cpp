// The persistent request client's retries: which failures are sent again, on which schedule, and
// how cancellation ends a request that waits for its next send.
#include "legacy/infrastructure/transport/QLPersistentRequestClient.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "legacy/infrastructure/tests/TransportTestSupport.hpp"
#include "network/HttpSession.hpp"
#include "testing/CapturingLogListener.hpp"
#include "testing/ClosedLoopbackPort.hpp"
#include "testing/ImmediateExecutor.hpp"
#include "testing/ManualTimerService.hpp"

namespace zanthe {
namespace {

using namespace transport_test;

// The text "transfer" is what the log test later expects after "after:", so changing it here
// breaks that test.
QLObjectPtr sessionFailure(int code, bool fatal = false) {
  return std::make_shared<QLErrorResponse>(Error{HttpSession::kErrorDomain, code, "transfer"},
                                           fatal);
}

// Carries the status domain instead of the session's, which marks it as an answer the server did
// give; such failures are expected to go straight to the caller.
QLObjectPtr statusFailure(int status) {
  return std::make_shared<QLErrorResponse>(
      Error{QLSimpleWebRequest::kStatusErrorDomain, status, QLLocalizedStringForStatusCode(status)},
      false);
}

QLObjectPtr cancelled() {
  return std::make_shared<QLErrorResponse>(kQLCancelledErrorName, kQLCancelledErrorDescription,
                                           false);
}

// An inner client that answers each send with the next scripted response at once, and keeps the
// callback of a send it has no response for.
class ScriptedClient final : public QLPRequestClient {
 public:
  explicit ScriptedClient(const Clock& clock) : clock_(clock), start(clock.uptime()) {}

  // Answers before it returns, so the client under test gets the failure while still inside its
  // own call to send. A send that finds the script empty parks its callback in held, and a later
  // one would overwrite it.
  void beginDispatchRequest(const QLTransportRequestPtr& request, QLRequestCallback callback,
                            QLRedirectionObserver) override {
    sendTimes.push_back(clock_.uptime() - start);
    if (script.empty()) {
      held = std::move(callback);
      return;
    }
    // The response is taken off the script before the callback runs, so a send started from within
    // that callback would find the next response and not the same one again.
    auto response = script.front();
    script.pop_front();
    callback(request, response);
  }
  void cancelRequest(const QLTransportRequestPtr& request) override {
    cancelledRequests.push_back(request);
  }
  void addObserver(const std::shared_ptr<QLPRequestClientObserver>&) override {}
  void removeObserver(const std::shared_ptr<QLPRequestClientObserver>&) override {}

  std::deque<QLObjectPtr> script;
  std::vector<double> sendTimes;
  std::vector<QLTransportRequestPtr> cancelledRequests;
  QLRequestCallback held;

 private:
  const Clock& clock_;

 public:
  double start;
};

class QLPersistentRequestClientTest : public ::testing::Test {
 protected:
  // Declared first because inner_ keeps a reference to its clock and client_ a pointer to it;
  // members are destroyed in reverse order, so both go before the timers do.
  ManualTimerService timers_;
  // The test holds the same inner client as the one under test, which lets it script replies and
  // inspect sends from below.
  std::shared_ptr<ScriptedClient> inner_ = std::make_shared<ScriptedClient>(timers_.clock());
  std::shared_ptr<QLPersistentRequestClient> client_ = std::make_shared<QLPersistentRequestClient>(
      inner_, QLPersistentRequestClient::Settings{.timers = &timers_,
                                                  .queue = std::make_shared<ImmediateExecutor>()});
  Answers answers_;
};

TEST_F(QLPersistentRequestClientTest, OnlyTransportFailuresAreSentAgainWithABoundedBackOff) {
  const auto answer = std::make_shared<QLAuthenticationSuccessResponse>();
  struct Case {
    const char* name;
    std::vector<QLObjectPtr> replies;
    // The waits double from 2 s: the second send is at 2, the third at 2 + 4 = 6 and the fourth at
    // 6 + 8 = 14. Three retries therefore make at most four sends.
    std::vector<double> sendTimes;  // seconds after the first send
    // The answer is compared by pointer, so the caller must get the very object the inner client
    // gave and not a copy or a wrapper.
    std::size_t finalReply;         // index into replies
  };
  const Case cases[] = {
      {"answered at once", {answer}, {0}, 0},
      {"refused, timed out, then answered",
       {sessionFailure(7), sessionFailure(28), answer},
       {0, 2, 6},
       2},
      {"name not resolved, then answered", {sessionFailure(6), answer}, {0, 2}, 1},
      {"connection broke without an answer", {sessionFailure(52), answer}, {0, 2}, 1},
      {"never reachable: the last failure after three retries",
       {sessionFailure(7), sessionFailure(7), sessionFailure(56), sessionFailure(28)},
       {0, 2, 6, 14},
       3},
      {"service unavailable is the server's answer", {statusFailure(503)}, {0}, 0},
      {"not found", {statusFailure(404)}, {0}, 0},
      {"untrusted certificate", {sessionFailure(60)}, {0}, 0},
      {"plain http refused", {sessionFailure(HttpSession::kRefusedPlainHttp)}, {0}, 0},
      {"a fatal failure", {sessionFailure(7, true)}, {0}, 0},
      {"cancelled", {cancelled()}, {0}, 0},
  };
  for (const auto& c : cases) {
    inner_->script.assign(c.replies.begin(), c.replies.end());
    inner_->sendTimes.clear();
    // The clock runs on from case to case, so the zero point is moved here; without it the second
    // case's times would start at 60.
    inner_->start = timers_.clock().uptime();
    Answers answers;
    client_->beginDispatchRequest(ruleSetRequest(), answers.callback(), nullptr);
    // Well past the 14 s of the full schedule. A fourth retry with a doubled wait would fall at 30
    // s and appear as an extra send time.
    timers_.advance(60);

    EXPECT_EQ(inner_->sendTimes, c.sendTimes) << c.name;
    ASSERT_EQ(answers.count(), 1u) << c.name;
    EXPECT_EQ(answers.first(), c.replies[c.finalReply]) << c.name;
    // Each way of ending, success included, must drop the request's state and leave no timer
    // behind.
    EXPECT_EQ(client_->persistentRequestStateCount(), 0u) << c.name;
    EXPECT_EQ(timers_.armedCount(), 0u) << c.name;
  }
}

TEST_F(QLPersistentRequestClientTest, ARetryIsNeverSentEarly) {
  LogCapture logs;
  // The third reply is a status failure, which ends the request; that is why only two retries are
  // logged although three are allowed.
  inner_->script = {sessionFailure(7), sessionFailure(7), statusFailure(500)};
  client_->beginDispatchRequest(ruleSetRequest(), answers_.callback(), nullptr);
  timers_.advance(1.999);
  EXPECT_EQ(inner_->sendTimes.size(), 1u);
  timers_.advance(0.001);
  EXPECT_EQ(inner_->sendTimes.size(), 2u);
  // The second wait counts from the failure at 2 s, so 3.999 s more stops just short of 6 s.
  timers_.advance(3.999);
  EXPECT_EQ(inner_->sendTimes.size(), 2u);
  timers_.advance(0.001);
  EXPECT_EQ(inner_->sendTimes.size(), 3u);
  EXPECT_EQ(answers_.count(), 1u);
  EXPECT_EQ(
      logs.messages("QLPersistentRequestClient"),
      (std::vector<std::string>{"Sending ruleset again in 2 s (retry 1 of 3) after: transfer",
                                "Sending ruleset again in 4 s (retry 2 of 3) after: transfer"}));
}

TEST_F(QLPersistentRequestClientTest, CancellingAWaitingRequestAnswersOnceAndSendsNothingMore) {
  // The success is there as bait: if the timer outlived the cancellation, the request would be
  // sent again and this reply would arrive as a second answer.
  inner_->script = {sessionFailure(7), std::make_shared<QLAuthenticationSuccessResponse>()};
  const auto request = ruleSetRequest();
  client_->beginDispatchRequest(request, answers_.callback(), nullptr);
  timers_.advance(1);
  // One second into the two-second wait. The client itself has to answer here, since the inner
  // client has already finished its send and will not call back.
  client_->cancelRequest(request);

  ASSERT_EQ(answers_.count(), 1u);
  EXPECT_TRUE(QLIsCancellation(answers_.first()));
  EXPECT_FALSE(std::dynamic_pointer_cast<QLErrorResponse>(answers_.first())->isFatal);
  EXPECT_EQ(timers_.armedCount(), 0u);
  timers_.advance(60);
  EXPECT_EQ(inner_->sendTimes.size(), 1u);
  EXPECT_EQ(answers_.count(), 1u);
  // Nothing was under way, so nothing needed cancelling below.
  EXPECT_TRUE(inner_->cancelledRequests.empty());
  EXPECT_EQ(client_->persistentRequestStateCount(), 0u);
}

TEST_F(QLPersistentRequestClientTest, AFailureAfterACancellationIsNotSentAgain) {
  const auto request = ruleSetRequest();
  // The script is empty, so the inner client keeps the callback and the exchange counts as under
  // way.
  client_->beginDispatchRequest(request, answers_.callback(), nullptr);
  ASSERT_TRUE(inner_->held);
  // Unlike a cancellation during a wait, this one is passed down, and the answer comes only when
  // the inner client finishes.
  client_->cancelRequest(request);
  ASSERT_EQ(inner_->cancelledRequests.size(), 1u);
  EXPECT_EQ(inner_->cancelledRequests[0], request);

  // The exchange broke as it was being cancelled: its failure ends the request.
  const auto failure = sessionFailure(56);
  // The table above has a failure with this same code sent again, so only the earlier cancellation
  // can explain the single send. The caller receives the failure itself, not a cancellation made
  // up in its place.
  inner_->held(request, failure);
  timers_.advance(60);
  EXPECT_EQ(inner_->sendTimes.size(), 1u);
  ASSERT_EQ(answers_.count(), 1u);
  EXPECT_EQ(answers_.first(), failure);
}

// A server that went away: the real refusal of the HTTP stack is retried on the schedule, and
// the request ends with that refusal.
TEST(QLPersistentRequestClientNetworkTest, ARefusedConnectionIsRetriedThenReported) {
  const ClosedLoopbackPort closed;
  const auto endpoint = Url::parse(closed.baseUrl() + kEndpointPath).value();

  ManualTimerService timers;
  // Only the waits run on manual time. The connection attempts are real and finish on this queue,
  // so the test must pump for their results.
  const auto queue = SerialQueue::create("transport test");
  auto http = std::make_shared<QLHTTPServerRequestClient>(
      std::make_shared<QLKorvaneStringConfiguration>(makeRegistry()),
      QLHTTPTransportServerAddressImpl(endpoint), queue, HttpSession::create({}));
  auto client = std::make_shared<QLPersistentRequestClient>(
      http, QLPersistentRequestClient::Settings{.timers = &timers, .queue = queue});
  Answers answers;
  client->beginDispatchRequest(ruleSetRequest(), answers.callback(), nullptr);

  for (const double delay : {2.0, 4.0, 8.0}) {
    // The empty sync lets work already queued finish before the timer count is read. One armed
    // timer means the refusal has arrived and the retry is scheduled; advancing earlier would move
    // the clock with nothing to fire.
    ASSERT_TRUE(pumpUntil([&] { return queue->sync([] {}), timers.armedCount() == 1; }));
    EXPECT_EQ(timers.nextFireIn(), delay);
    EXPECT_EQ(answers.count(), 0u);
    timers.advance(delay);
  }
  ASSERT_TRUE(pumpUntil([&] { return answers.count() == 1; }));
  const auto failure = std::dynamic_pointer_cast<QLErrorResponse>(answers.first());
  ASSERT_NE(failure, nullptr);
  EXPECT_EQ(failure->error.domain, HttpSession::kErrorDomain);
  // The final error is still of the kind that gets retried, so the request ended because its
  // retries ran out and not because of the sort of failure.
  EXPECT_TRUE(QLIsTransientTransportFailure(failure));
  EXPECT_EQ(timers.armedCount(), 0u);
  EXPECT_EQ(client->persistentRequestStateCount(), 0u);
}

}  // namespace
}  // namespace zanthe
