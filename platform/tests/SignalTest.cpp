/*
 * Covers who receives a fired value, in what order, on which executor, and when a subscription
 * ends. Callbacks append to local vectors or bump counters, so an extra delivery shows up as
 * clearly as a missing one. A subscription is called synchronously inside fire unless it is
 * chained to a queue or a sampling timer. Those tests use ManualExecutor and ManualTimerService,
 * which run work only when runAll or advance is called, so the results do not depend on real time
 * or threads.
 */
#include "platform/Signal.hpp"

#include "testing/ManualExecutor.hpp"
#include "testing/ManualTimerService.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zanthe {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(SignalTest, DeliversSynchronouslyInSubscriptionOrder) {
  Signal<int> signal;
  SignalOwner owner;
  std::vector<std::string> seen;
  signal.subscribe(owner,
                   [&](const int& v) { seen.push_back(std::string("a") += std::to_string(v)); });
  signal.subscribe(owner,
                   [&](const int& v) { seen.push_back(std::string("b") += std::to_string(v)); });
  signal.fire(1);
  EXPECT_THAT(seen, ElementsAre("a1", "b1"));  // before fire returned
  signal.fire(2);
  EXPECT_THAT(seen, ElementsAre("a1", "b1", "a2", "b2"));
}

// The constructor flag only decides whether the signal remembers its last value. After 7 and 8 a
// retaining signal reports 8 and the other reports nothing, but in both cases a plain subscribe
// leaves out the 7 fired before it.
TEST(SignalTest, SubscribeNeverReplaysEvenWhenRetaining) {
  for (bool retain : {false, true}) {
    Signal<int> signal(retain);
    SignalOwner owner;
    signal.fire(7);
    std::vector<int> seen;
    signal.subscribe(owner, [&](const int& v) { seen.push_back(v); });
    EXPECT_THAT(seen, IsEmpty()) << retain;
    signal.fire(8);
    EXPECT_THAT(seen, ElementsAre(8)) << retain;
    EXPECT_EQ(signal.lastValue(), retain ? std::optional<int>(8) : std::nullopt);
  }
}

TEST(SignalTest, SubscribePastReplaysRetainedValueOnlyWhenThereIsOne) {
  Signal<std::string> retaining(true);
  SignalOwner owner;
  std::vector<std::string> seen;
  retaining.subscribePast(owner, [&](const std::string& v) { seen.push_back("early:" + v); });
  EXPECT_THAT(seen, IsEmpty());
  retaining.fire("x");
  retaining.subscribePast(owner, [&](const std::string& v) { seen.push_back("late:" + v); });
  // The late callback ran inside subscribePast itself, without another fire. The early one had no
  // value to replay when it subscribed and got x from the ordinary fire.
  EXPECT_THAT(seen, ElementsAre("early:x", "late:x"));

  Signal<std::string> plain;
  plain.fire("y");
  plain.subscribePast(owner, [&](const std::string& v) { seen.push_back("plain:" + v); });
  // Still two entries: without retention the signal has no past value to hand over, although y was
  // fired.
  EXPECT_EQ(seen.size(), 2u);
}

TEST(SignalTest, SubscriberAddedDuringFireMissesThatValue) {
  Signal<int> signal;
  SignalOwner owner;
  std::vector<int> inner;
  // Keeps the outer callback from adding another inner subscriber on the second fire.
  bool added = false;
  signal.subscribe(owner, [&](const int&) {
    if (added) return;
    added = true;
    signal.subscribe(owner, [&](const int& v) { inner.push_back(v); });
  });
  signal.fire(1);
  signal.fire(2);
  EXPECT_THAT(inner, ElementsAre(2));
}

TEST(SignalTest, OwnerEndEndsItsSubscriptions) {
  Signal<int> signal;
  std::vector<int> seen;
  auto owner = std::make_unique<SignalOwner>();
  SignalOwner other;
  signal.subscribe(*owner, [&](const int& v) { seen.push_back(v); });
  signal.subscribe(other, [&](const int& v) { seen.push_back(-v); });
  signal.fire(1);
  owner.reset();
  signal.fire(2);
  // The negated values tell the two subscribers apart: 1 reached both, as 1 and -1, while 2
  // reached only the one whose owner was still alive, as -2.
  EXPECT_THAT(seen, ElementsAre(1, -1, -2));
  EXPECT_EQ(signal.subscriptionCount(), 1u);
}

TEST(SignalTest, SharedPtrOwnerIsHeldWeakly) {
  Signal<int> signal;
  std::vector<int> seen;
  auto owner = std::make_shared<int>(0);
  std::weak_ptr<int> weak = owner;
  // A shared_ptr to any type can stand in for a SignalOwner; the subscription then lasts as long
  // as the object does.
  signal.subscribe(owner, [&](const int& v) { seen.push_back(v); });
  signal.fire(1);
  owner.reset();
  EXPECT_TRUE(weak.expired());  // the subscription did not keep it alive
  signal.fire(2);
  EXPECT_THAT(seen, ElementsAre(1));
}

TEST(SignalTest, OwnerEndingDuringFireStopsItsLaterCallbacks) {
  Signal<int> signal;
  std::vector<std::string> seen;
  auto doomed = std::make_unique<SignalOwner>();
  SignalOwner killer;
  // The killer has to subscribe first: delivery follows subscription order, so the doomed owner is
  // already gone when its turn comes within the same fire.
  signal.subscribe(killer, [&](const int&) {
    seen.push_back("killer");
    doomed.reset();
  });
  signal.subscribe(*doomed, [&](const int&) { seen.push_back("doomed"); });
  signal.fire(1);
  EXPECT_THAT(seen, ElementsAre("killer"));

  // An owner ending inside its own callback: the callback finishes, the next one never starts.
  auto self = std::make_unique<SignalOwner>();
  std::vector<int> own;
  Signal<int> second;
  second.subscribe(*self, [&](const int& v) {
    own.push_back(v);
    // Ending the owner here must return at once. Waiting for the running callback, as is done when
    // it runs on another thread, would block this thread on itself.
    self.reset();
  });
  second.subscribe(*self, [&](const int& v) { own.push_back(100 + v); });
  second.fire(1);
  second.fire(2);
  // A 101 would mean the second callback still ran in the same fire, and a 2 that a subscription
  // outlived its owner.
  EXPECT_THAT(own, ElementsAre(1));
}

TEST(SignalTest, SubscribeOnceFiresOnceEvenWhenReentered) {
  Signal<int> signal;
  SignalOwner owner;
  std::vector<int> seen;
  // The subscription has to be used up before its callback starts. If it ended only after the
  // callback returned, the nested fires would call it with 2, 3, 4 and so on without end.
  signal.subscribeOnce(owner, [&](const int& v) {
    seen.push_back(v);
    signal.fire(v + 1);  // nested fire must not reach this subscription again
  });
  signal.fire(1);
  signal.fire(5);
  EXPECT_THAT(seen, ElementsAre(1));
  EXPECT_EQ(signal.subscriptionCount(), 0u);
}

TEST(SignalTest, FilterPassesOnlyMatchingValues) {
  Signal<int> signal;
  SignalOwner owner;
  std::vector<int> seen;
  signal.subscribe(owner, [&](const int& v) { seen.push_back(v); }).filter([](const int& v) {
    return v % 2 == 0;
  });
  for (int v : {1, 2, 3, 4}) signal.fire(v);
  EXPECT_THAT(seen, ElementsAre(2, 4));

  // Once applies to the first value that passes the filter.
  std::vector<int> once;
  signal.subscribeOnce(owner, [&](const int& v) { once.push_back(v); }).filter([](const int& v) {
    return v > 10;
  });
  // 5 fails the filter and leaves the subscription waiting, 11 passes and uses it up, and 12 finds
  // it gone.
  for (int v : {5, 11, 12}) signal.fire(v);
  EXPECT_THAT(once, ElementsAre(11));
}

TEST(SignalTest, CancelAndCancelSubscriptionOfOwner) {
  Signal<int> signal;
  SignalOwner a;
  SignalOwner b;
  auto c = std::make_shared<int>(0);
  std::vector<std::string> seen;
  // The returned reference is used after three more subscriptions were added, so it must stay
  // valid while the signal's list grows.
  auto& first = signal.subscribe(a, [&](const int&) { seen.push_back("a1"); });
  signal.subscribe(a, [&](const int&) { seen.push_back("a2"); });
  signal.subscribe(b, [&](const int&) { seen.push_back("b"); });
  signal.subscribe(c, [&](const int&) { seen.push_back("c"); });
  // Ends this one subscription only; a2 has the same owner and keeps receiving.
  first.cancel();
  signal.fire(0);
  EXPECT_THAT(seen, ElementsAre("a2", "b", "c"));
  seen.clear();
  // Cancelling by owner works for both kinds of owner, a SignalOwner and a shared_ptr, and leaves
  // the subscription of b in place.
  signal.cancelSubscription(a);
  signal.cancelSubscription(c);
  signal.fire(0);
  EXPECT_THAT(seen, ElementsAre("b"));
  seen.clear();
  signal.cancelAllSubscriptions();
  signal.fire(0);
  EXPECT_THAT(seen, IsEmpty());
}

TEST(SignalTest, CancelFromInsideCallbackSkipsLaterSubscriberOfSameFire) {
  Signal<int> signal;
  SignalOwner owner;
  std::vector<std::string> seen;
  // Filled in after the first callback is registered but before fire, so the callback finds it
  // set.
  SignalSubscription<int>* second = nullptr;
  signal.subscribe(owner, [&](const int&) {
    seen.push_back("first");
    second->cancel();
  });
  second = &signal.subscribe(owner, [&](const int&) { seen.push_back("second"); });
  signal.fire(0);
  // Cancellation is honoured per callback during a fire, not just from the next fire on.
  EXPECT_THAT(seen, ElementsAre("first"));
}

TEST(SignalTest, OnQueueDeliversOnThatExecutorInOrder) {
  Signal<int> signal;
  SignalOwner owner;
  auto queue = std::make_shared<ManualExecutor>("delivery");
  std::vector<std::string> seen;
  signal
      .subscribe(owner,
                 [&](const int& v) {
                   seen.push_back((queue->isCurrent() ? "queued" : "inline") + std::to_string(v));
                 })
      .onQueue(queue);
  // Subscribed after the queued callback yet seen first, because this one runs inside fire while
  // the other waits for runAll.
  signal.subscribe(owner, [&](const int& v) { seen.push_back("sync" + std::to_string(v)); });
  signal.fire(1);
  signal.fire(2);
  EXPECT_THAT(seen, ElementsAre("sync1", "sync2"));  // nothing on the firing thread
  // Two values make two tasks: queued deliveries are not merged.
  EXPECT_EQ(queue->runAll(), 2u);
  EXPECT_THAT(seen, ElementsAre("sync1", "sync2", "queued1", "queued2"));
}

TEST(SignalTest, QueuedDeliveryIsDroppedWhenOwnerEndsOrCancelsFirst) {
  Signal<int> signal;
  auto queue = std::make_shared<ManualExecutor>();
  std::vector<int> seen;
  auto owner = std::make_unique<SignalOwner>();
  signal.subscribe(*owner, [&](const int& v) { seen.push_back(v); }).onQueue(queue);
  SignalOwner other;
  auto& cancelled = signal.subscribe(other, [&](const int& v) { seen.push_back(-v); });
  cancelled.onQueue(queue);
  // Both deliveries are already on the queue when the owner ends and the other subscription is
  // cancelled, so the check must happen when the task runs, not only when it is queued.
  signal.fire(1);
  owner.reset();
  cancelled.cancel();
  queue->runAll();
  EXPECT_THAT(seen, IsEmpty());

  // Once with a queue: two fires queued before delivery still give one callback.
  std::vector<int> once;
  signal.subscribeOnce(other, [&](const int& v) { once.push_back(v); }).onQueue(queue);
  signal.fire(5);
  signal.fire(6);
  queue->runAll();
  // The first queued delivery wins; the 6 is dropped when its task runs.
  EXPECT_THAT(once, ElementsAre(5));
}

TEST(SignalTest, SampleDeliversLatestValueOncePerInterval) {
  ManualTimerService timers;
  Signal<int> signal;
  SignalOwner owner;
  std::vector<int> seen;
  signal.subscribe(owner, [&](const int& v) { seen.push_back(v); }).sample(1.0, timers);
  signal.fire(1);
  // Replaces the pending 1, and the 3 fired at half time replaces this in turn. When the full
  // second is over, only 3 is delivered.
  signal.fire(2);
  timers.advance(0.5);
  EXPECT_THAT(seen, IsEmpty());
  signal.fire(3);
  timers.advance(0.5);
  EXPECT_THAT(seen, ElementsAre(3));
  // Five more intervals pass without a fire, so the last value must not be repeated.
  timers.advance(5);  // quiet: nothing more
  EXPECT_THAT(seen, ElementsAre(3));
  signal.fire(4);
  timers.advance(1);
  EXPECT_THAT(seen, ElementsAre(3, 4));
  // No timer stays armed once the pending value is out; the next fire starts a new interval.
  EXPECT_EQ(timers.armedCount(), 0u);

  // Cancelling drops the pending value and releases the timer.
  signal.fire(5);
  signal.cancelSubscription(owner);
  EXPECT_EQ(timers.armedCount(), 0u);
  timers.advance(1);
  EXPECT_THAT(seen, ElementsAre(3, 4));
}

TEST(SignalTest, SampleWithFilterAndQueue) {
  ManualTimerService timers;
  auto queue = std::make_shared<ManualExecutor>();
  Signal<int> signal;
  SignalOwner owner;
  std::vector<int> seen;
  signal
      .subscribe(owner,
                 [&](const int& v) {
                   EXPECT_TRUE(queue->isCurrent());
                   seen.push_back(v);
                 })
      .filter([](const int& v) { return v < 10; })
      .onQueue(queue)
      .sample(2.0, timers);
  signal.fire(1);
  signal.fire(50);  // filtered out before sampling: 1 stays the latest
  timers.advance(2);
  // The end of the interval only puts the delivery on the queue; the callback still waits for
  // runAll.
  EXPECT_THAT(seen, IsEmpty());
  queue->runAll();
  EXPECT_THAT(seen, ElementsAre(1));
}

TEST(SignalTest, VoidSignal) {
  Signal<void> signal;
  SignalOwner owner;
  int count = 0;
  int filtered = 0;
  bool allow = false;
  signal.subscribe(owner, [&] { ++count; });
  // A filter on a void signal takes no argument. It is asked at each fire, so changing allow
  // between the two fires lets only the second one through.
  signal.subscribe(owner, [&] { ++filtered; }).filter([&] { return allow; });
  signal.fire();
  allow = true;
  signal.fire();
  EXPECT_EQ(count, 2);
  EXPECT_EQ(filtered, 1);
}

}  // namespace
}  // namespace zanthe
