/*
 * Checks the promise contract in a deterministic setting: chaining, rejection, settling once,
 * gathering, delay, timeout and retry. Callbacks run either at once on an immediate executor or
 * when the test runs a manual one, and time moves only through advance(). So a test can look at a
 * promise just before and just after the step that settles it. wait() is called only on promises
 * that have already settled, since nothing else would settle them while the test thread blocks.
 * Rejections are told apart by the code inside Failure.
 */
#include "platform/Promise.hpp"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/ImmediateExecutor.hpp"
#include "testing/ManualExecutor.hpp"
#include "testing/ManualTimerService.hpp"

namespace zanthe {
namespace {

// Not derived from std::exception, so a promise that kept only such exceptions would lose the
// code.
struct Failure {
  int code;
};

// Gives null both for a pending and for a fulfilled promise; result() is looked at without
// blocking.
template <class T>
std::exception_ptr errorOf(const Promise<T>& promise) {
  auto result = promise.result();
  if (!result || result->has_value()) return nullptr;
  return result->error();
}

// Needs a non-null error, because rethrowing a null exception_ptr is undefined. Any type other
// than Failure gives -1, so codes in tests are positive.
int failureCode(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const Failure& f) {
    return f.code;
  } catch (...) {
    return -1;
  }
}

// now runs a callback inside the call that triggers it, later holds it until the test runs it, and
// timers stand still until advanced.
class PromiseTest : public ::testing::Test {
 protected:
  std::shared_ptr<ImmediateExecutor> now = std::make_shared<ImmediateExecutor>();
  std::shared_ptr<ManualExecutor> later = std::make_shared<ManualExecutor>();
  ManualTimerService timers;
};

TEST_F(PromiseTest, ThenChainPassesValuesPromisesAndVoidAlongInOrder) {
  std::vector<std::string> steps;
  // The callback's return type decides the next link: a plain value is wrapped, a returned promise
  // is waited for and unwrapped, and void leads to a callback without arguments. Here 2 becomes 6,
  // then "6", and the last link gives 1.5.
  auto last = Promise<int>::fulfilled(2)
                  .then(
                      [&](int v) {
                        steps.push_back("times three");
                        return v * 3;
                      },
                      now)
                  .then(
                      [&](int v) {
                        steps.push_back("to text");
                        return Promise<std::string>::fulfilled(std::to_string(v));
                      },
                      now)
                  .then([&](const std::string& s) { steps.push_back("got " + s); }, now)
                  .then(
                      [&] {
                        steps.push_back("after void");
                        return 1.5;
                      },
                      now);
  EXPECT_EQ(last.wait(), 1.5);
  EXPECT_EQ(steps, (std::vector<std::string>{"times three", "to text", "got 6", "after void"}));
}

TEST_F(PromiseTest, CallbacksRunOnTheirExecutorInTheOrderAdded) {
  auto [promise, resolver] = Promise<int>::pending();
  std::vector<int> order;
  promise.then([&](int) { order.push_back(1); }, later);
  promise.catchError([&](std::exception_ptr) { order.push_back(-1); }, later);
  promise.then([&](int) { order.push_back(2); }, later);
  // Nothing is posted while the promise is pending; the executor first hears of the callbacks when
  // it settles.
  EXPECT_EQ(later->pendingCount(), 0u);
  resolver.fulfill(5);
  promise.finally([&] { order.push_back(3); }, later);  // added after settling: still after 2
  EXPECT_TRUE(order.empty());
  later->runAll();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(PromiseTest, RejectionSkipsThenReachesCatchAndRecover) {
  int thens = 0;
  int caught = 0;
  auto failed = Promise<int>::rejected(Failure{7});
  auto passed = failed
                    .then(
                        [&](int v) {
                          ++thens;
                          return v;
                        },
                        now)
                    .catchError([&](std::exception_ptr e) { caught = failureCode(e); }, now);
  EXPECT_EQ(thens, 0);
  EXPECT_EQ(caught, 7);
  EXPECT_EQ(failureCode(errorOf(passed)), 7);  // catchError passes the rejection on

  auto recovered = passed.recover([](std::exception_ptr e) { return failureCode(e) * 10; }, now);
  // recover turns the rejection into a value, 7 * 10 = 70, unlike catchError, which only looks on.
  EXPECT_EQ(recovered.wait(), 70);
  // A recovery may itself return a promise; the result then stays pending until that one settles,
  // here after one second.
  auto recoveredLater = failed.recover(
      [&](std::exception_ptr) { return Promise<int>::fulfilled(1).delay(1, timers); }, now);
  EXPECT_TRUE(recoveredLater.isPending());
  timers.advance(1);
  EXPECT_EQ(recoveredLater.wait(), 1);
  // A fulfilled promise passes by recover untouched, so the value stays 3 and not 0.
  EXPECT_EQ(Promise<int>::fulfilled(3).recover([](std::exception_ptr) { return 0; }, now).wait(),
            3);
}

TEST_F(PromiseTest, ThrowingCallbacksRejectWithTheirException) {
  auto thrown = Promise<int>::fulfilled(1).then([](int) -> int { throw Failure{2}; }, now);
  EXPECT_EQ(failureCode(errorOf(thrown)), 2);
  // An exception thrown while recovering replaces the one being handled: code 3 instead of 2.
  auto recoverThrows = thrown.recover([](std::exception_ptr) -> int { throw Failure{3}; }, now);
  EXPECT_EQ(failureCode(errorOf(recoverThrows)), 3);
  auto finallyThrows = Promise<void>::fulfilled().finally([] { throw Failure{4}; }, now);
  // finally passes the result on only if its callback returns; a throw turns even a fulfilled
  // promise into a rejected one.
  EXPECT_EQ(failureCode(errorOf(finallyThrows)), 4);
  EXPECT_THROW(thrown.wait(), Failure);
}

TEST_F(PromiseTest, ErrorsKeepTheirTypeAndErrorValuesTheirFields) {
  const Error error{"HttpClientError", 2, "The request timed out."};
  auto rejected = Promise<void>::rejected(error);
  // An Error value survives the trip through exception_ptr with all its fields, while wait()
  // throws it as an ErrorException.
  EXPECT_EQ(Error::from(errorOf(rejected)), error);
  EXPECT_THROW(rejected.wait(), ErrorException);
  // A ready exception_ptr is passed on as it is, so the caller can still catch the original type.
  auto fromException = Promise<int>::rejected(std::make_exception_ptr(std::out_of_range("x")));
  EXPECT_THROW(fromException.wait(), std::out_of_range);
}

TEST_F(PromiseTest, FinallyRunsEitherWayAndPassesTheResultOn) {
  int runs = 0;
  auto ok = Promise<int>::fulfilled(4).finally([&] { ++runs; }, now);
  auto bad = Promise<int>::rejected(Failure{5}).finally([&] { ++runs; }, now);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(ok.wait(), 4);
  EXPECT_EQ(failureCode(errorOf(bad)), 5);
}

TEST_F(PromiseTest, SettlesOnceAndAbandonedResolversReject) {
  auto [promise, resolver] = Promise<int>::pending();
  EXPECT_TRUE(promise.isPending());
  resolver.fulfill(1);
  // Later attempts to settle are ignored without an error; the first value stands.
  resolver.fulfill(2);
  resolver.reject(Failure{1});
  EXPECT_TRUE(promise.isFulfilled());
  EXPECT_EQ(promise.wait(), 1);

  // Only the promise leaves the lambda. The resolver dies with the temporary pair, and losing the
  // last one rejects the promise instead of leaving it pending for ever.
  auto abandoned = [] { return Promise<int>::pending().first; }();
  EXPECT_TRUE(abandoned.isRejected());
  EXPECT_THROW(abandoned.wait(), BrokenPromiseError);

  // A callback dropped by its executor without running breaks the promise it would settle.
  auto dropping = std::make_shared<ManualExecutor>();
  auto next = Promise<int>::fulfilled(1).then([](int v) { return v; }, dropping);
  EXPECT_TRUE(next.isPending());
  dropping.reset();
  EXPECT_THROW(next.wait(), BrokenPromiseError);
}

TEST_F(PromiseTest, AsyncRunsItsWorkOnTheGivenExecutor) {
  auto promise = Promise<int>::async(
      [&] {
        EXPECT_TRUE(later->isCurrent());
        return 9;
      },
      later);
  // async only posts the work; it does not run until the executor does.
  EXPECT_TRUE(promise.isPending());
  later->runAll();
  EXPECT_EQ(promise.wait(), 9);
  auto failing = Promise<void>::async([] { throw Failure{6}; }, later);
  later->runAll();
  EXPECT_EQ(failureCode(errorOf(failing)), 6);
}

TEST_F(PromiseTest, AllGathersValuesInInputOrderOrTheFirstRejection) {
  auto [a, ra] = Promise<int>::pending();
  auto [b, rb] = Promise<int>::pending();
  auto [c, rc] = Promise<int>::pending();
  auto gathered = all(std::vector<Promise<int>>{a, b, c});
  // Settled in the order c, a, b, yet the result follows the order of the input.
  rc.fulfill(3);
  ra.fulfill(1);
  EXPECT_TRUE(gathered.isPending());
  rb.fulfill(2);
  EXPECT_EQ(gathered.wait(), (std::vector<int>{1, 2, 3}));

  auto [d, rd] = Promise<int>::pending();
  // The first entry is still pending, so the earliest of the two rejected ones decides, code 8.
  // Fulfilling the pending one afterwards changes nothing.
  auto failed = all(std::vector<Promise<int>>{d, Promise<int>::rejected(Failure{8}),
                                              Promise<int>::rejected(Failure{9})});
  EXPECT_EQ(failureCode(errorOf(failed)), 8);
  rd.fulfill(1);
  EXPECT_EQ(failureCode(errorOf(failed)), 8);

  // An empty list must be fulfilled at once, as no later event could settle it.
  EXPECT_TRUE(all(std::vector<Promise<int>>{}).wait().empty());
  auto voids = all(std::vector<Promise<void>>{Promise<void>::fulfilled()});
  EXPECT_TRUE(voids.isFulfilled());
}

TEST_F(PromiseTest, DelayFulfilsAfterTheTimeAndPassesRejectionsAtOnce) {
  auto delayed = Promise<int>::fulfilled(7).delay(3, timers);
  timers.advance(2.9);
  EXPECT_TRUE(delayed.isPending());
  timers.advance(0.1);
  EXPECT_EQ(delayed.wait(), 7);
  // No time has passed here: only a fulfilled value is held back.
  EXPECT_TRUE(Promise<int>::rejected(Failure{1}).delay(3, timers).isRejected());
  auto pause = delay(1, timers);
  timers.advance(1);
  EXPECT_TRUE(pause.isFulfilled());
  EXPECT_EQ(timers.armedCount(), 0u);
}

TEST_F(PromiseTest, TimeoutRejectsUnlessSettledInTime) {
  auto [slow, slowResolver] = Promise<int>::pending();
  auto timed = slow.timeout(5, timers);
  timers.advance(4.9);
  EXPECT_TRUE(timed.isPending());
  timers.advance(0.1);
  EXPECT_THROW(timed.wait(), PromiseTimeoutError);
  slowResolver.fulfill(1);  // too late: the timeout stands
  EXPECT_TRUE(timed.isRejected());

  auto [fast, fastResolver] = Promise<int>::pending();
  auto inTime = fast.timeout(5, timers);
  // One second short of the limit, so the value arrives first.
  timers.advance(4);
  fastResolver.fulfill(2);
  EXPECT_EQ(inTime.wait(), 2);
  EXPECT_EQ(timers.armedCount(), 0u);  // the timer went with the result
  timers.advance(10);
  EXPECT_EQ(inTime.wait(), 2);
}

TEST_F(PromiseTest, TimeoutOutlivingItsTimerServiceWaitsForTheSource) {
  auto [slow, resolver] = Promise<int>::pending();
  std::optional<Promise<int>> timed;
  {
    ManualTimerService shortLived;
    timed = slow.timeout(5, shortLived);
  }  // the armed timer goes with its service (a leak or a crash here shows under the sanitizers)
  // Losing the timer service means the timeout can no longer fire; it neither rejects the promise
  // nor breaks it.
  EXPECT_TRUE(timed->isPending());
  resolver.fulfill(4);
  EXPECT_EQ(timed->wait(), 4);
}

TEST_F(PromiseTest, RetryTriesAgainAfterTheDelayUntilSuccess) {
  int calls = 0;
  auto result = retry(
      3, 2.0,
      [&]() -> Promise<std::string> {
        ++calls;
        if (calls == 1) throw Failure{1};  // a throwing factory counts as a failed try
        if (calls == 2) return Promise<std::string>::rejected(Failure{2});
        return Promise<std::string>::fulfilled("third");
      },
      timers, now);
  // The first try runs inside retry() itself, without a delay. The others follow 2 seconds after
  // each failure, at 2 and 4 seconds.
  EXPECT_EQ(calls, 1);
  timers.advance(1.9);
  EXPECT_EQ(calls, 1);
  timers.advance(0.1);
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(result.isPending());
  timers.advance(2);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(result.wait(), "third");
}

TEST_F(PromiseTest, RetryGivesTheLastErrorOnceAttemptsAreSpent) {
  struct Case {
    int attempts;
    // The number of attempts counts the first try too, and 0 still gives one try.
    int expectedCalls;
  } cases[] = {{1, 1}, {3, 3}, {0, 1}};
  for (const auto& c : cases) {
    int calls = 0;
    // Each call fails with its own number as the code, so the code found at the end shows which
    // error was kept.
    auto result = retry(
        c.attempts, 1.0, [&] { return Promise<int>::rejected(Failure{++calls}); }, timers, now);
    // Far longer than the two pauses that three tries need, so a surplus try would show up in the
    // count.
    timers.advance(100);
    EXPECT_EQ(calls, c.expectedCalls) << c.attempts;
    EXPECT_EQ(failureCode(errorOf(result)), c.expectedCalls) << c.attempts;
  }
}

}  // namespace
}  // namespace zanthe
