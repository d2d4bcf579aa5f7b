/*
 * Runs a ProxyFenceTracker between a fake fence tracker, a fake check-out manager and recorders on
 * its two output signals. Requested accuracies, suppression and location fixes go in, and the
 * tests read back the trigger threshold that results; focus and check-out changes made on the
 * fakes travel the other way, to the recorders. The fixture passes no queue, so a notice is
 * recorded before the call that caused it returns. The last test passes a manual executor instead,
 * to watch notices wait and be dropped.
 */
#include "signal_processing/fence_tracker/ProxyFenceTracker.hpp"

#include <limits>
#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/context/ZantheSDKConstants.hpp"
#include "signal_processing/tests/NodeTestSupport.hpp"
#include "testing/CapturingLogListener.hpp"
#include "testing/FakeFenceCheckOutManager.hpp"
#include "testing/FakeFenceTracker.hpp"

namespace zanthe {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::ManualTime;
using testing_support::Recorder;
using testing_support::ScopedContext;

constexpr double kGps = 30;   // default GPS-grade trigger threshold
constexpr double kWifi = 70;  // default Wi-Fi-grade trigger threshold

// Member order matters: the clock and the fakes must exist before proxy_, whose time lambda reads
// time_, and the recorders come last because they subscribe to signals that proxy_ owns.
class ProxyFenceTrackerTest : public ::testing::Test {
 protected:
  ScopedContext context_;
  ManualTime time_;
  std::shared_ptr<FakeFenceTracker> tracker_ = std::make_shared<FakeFenceTracker>();
  std::shared_ptr<FakeFenceCheckOutManager> manager_ = std::make_shared<FakeFenceCheckOutManager>();
  ProxyFenceTracker proxy_{tracker_, manager_, nullptr, [this] { return time_.clock.now(); }};
  Recorder<ClosestFence> fences_{proxy_.closestFocusedFence()};
  Recorder<bool> pending_{proxy_.isCheckOutPending()};
};

TEST_F(ProxyFenceTrackerTest, OnlyChangesReachTheOlderTracker) {
  LogCapture capture;
  EXPECT_EQ(proxy_.triggerAccuracy(), kGps);
  proxy_.setRequestedAccuracy(5);
  proxy_.locationUpdated(time_.fix(50));  // strict, the value it started with: nothing sent
  EXPECT_THAT(tracker_->triggerAccuracies, IsEmpty());
  // 21 s is past the 20 s window that the request for 5 opened, so the next fix of 50 relaxes the
  // threshold from 30 to 70. The repeated fix and the empty location after it change nothing, so
  // one value is sent in total.
  time_.clock.advance(21);
  proxy_.locationUpdated(time_.fix(50));
  proxy_.locationUpdated(time_.fix(50));
  proxy_.locationUpdated(std::nullopt);
  EXPECT_THAT(tracker_->triggerAccuracies, ElementsAre(kWifi));
  EXPECT_THAT(capture.messages("ProxyFenceTracker"),
              ElementsAre("Trigger Accuracy Changed to 70.0"));
}

TEST_F(ProxyFenceTrackerTest, StrictWithinTwentySecondsOfAGpsRequest) {
  struct Case {
    double requested;
    double secondsLater;
    double expected;
  } cases[] = {
      {5, 0, kGps}, {5, 20, kGps}, {5, 20.5, kWifi}, {30, 10, kGps}, {100, 0, kWifi},
  };
  // The cases share one proxy and a clock that keeps running. The last request, for 100, comes 10
  // s after the one for 30, so kWifi there shows that a coarse request ends strictness at once
  // instead of letting the 20 s run out.
  for (const auto& c : cases) {
    proxy_.setRequestedAccuracy(c.requested);
    time_.clock.advance(c.secondsLater);
    proxy_.locationUpdated(time_.fix(50));
    EXPECT_EQ(proxy_.triggerAccuracy(), c.expected) << c.requested << " " << c.secondsLater;
  }
}

TEST_F(ProxyFenceTrackerTest, GpsGradeFixRestartsTheWindowByItself) {
  proxy_.locationUpdated(time_.fix(50));
  EXPECT_EQ(proxy_.triggerAccuracy(), kWifi);  // never requested, no GPS-grade fix
  proxy_.locationUpdated(time_.fix(30));
  EXPECT_EQ(proxy_.triggerAccuracy(), kGps);
  time_.clock.advance(15);
  // This fix restamps the window at 15 s, so the fix of 50 at 30 s falls 15 s into it. Counted
  // from the first GPS-grade fix the window would have run out and the threshold would be kWifi.
  proxy_.locationUpdated(time_.fix(10));
  time_.clock.advance(15);
  proxy_.locationUpdated(time_.fix(50));
  EXPECT_EQ(proxy_.triggerAccuracy(), kGps);
}

TEST_F(ProxyFenceTrackerTest, SuppressionAndRetailAlwaysRelax) {
  proxy_.setRequestedAccuracy(5);
  proxy_.setSuppression({true, 5});
  // The request for 5 and this fix of 10 would each make the threshold strict, so kWifi shows that
  // suppression outranks both.
  proxy_.locationUpdated(time_.fix(10));
  EXPECT_EQ(proxy_.triggerAccuracy(), kWifi);
  // Suppression goes back to its default first, so that the retail use case alone must hold the
  // threshold at kWifi.
  proxy_.setSuppression({});
  context_.configure(
      [](Configuration& c) { c.useCaseType = ZantheSDKConstants::useCaseTypeRetail(); });
  proxy_.locationUpdated(time_.fix(10));
  EXPECT_EQ(proxy_.triggerAccuracy(), kWifi);
}

TEST_F(ProxyFenceTrackerTest, RepublishesTheFocusedFenceWhileEnabled) {
  tracker_->focus(FakeFence::make("ignored", 1), 10, 10);
  EXPECT_THAT(fences_.values, IsEmpty());
  proxy_.setIsEnabled(true);
  EXPECT_THAT(fences_.values, IsEmpty());  // enabling delivers nothing current
  // The second argument of make() decides the grade: 1 gives high, while both 0 and 2 give low.
  tracker_->focus(FakeFence::make("fence-1", 1), 120, 12);
  tracker_->focus(FakeFence::make("fence-2", 0), 40, 8);
  tracker_->focus(FakeFence::make("fence-3", 2), 40, 8);
  // An identical notice is published again; the proxy does not filter repeats of the focused
  // fence.
  tracker_->focus(FakeFence::make("fence-3", 2), 40, 8);
  // A NaN distance turns into the largest double and costs the fence its identifier and grade,
  // while the last number, 9, still passes through.
  tracker_->focus(FakeFence::make("fence-4", 1), std::numeric_limits<double>::quiet_NaN(), 9);
  tracker_->focus(nullptr, 5, 5);
  using A = ClosestFence::FenceAccuracy;
  const double far = std::numeric_limits<double>::max();
  EXPECT_THAT(
      fences_.values,
      ElementsAre(ClosestFence{"fence-1", A::high, 120, 12}, ClosestFence{"fence-2", A::low, 40, 8},
                  ClosestFence{"fence-3", A::low, 40, 8}, ClosestFence{"fence-3", A::low, 40, 8},
                  ClosestFence{"", A::unknown, far, 9}, ClosestFence::none()));
  proxy_.setIsEnabled(false);
  tracker_->focus(FakeFence::make("fence-5", 1), 10, 10);
  EXPECT_EQ(fences_.values.size(), 6u);
}

TEST_F(ProxyFenceTrackerTest, FocalDistanceIsReadOncePerNotice) {
  proxy_.setIsEnabled(true);
  // Zeroed after enabling, so that the count covers the reads made for the focus notice and
  // nothing earlier.
  tracker_->focalDistanceReads = 0;
  tracker_->focus(FakeFence::make("fence-1", 1), 120, 12);
  EXPECT_EQ(tracker_->focalDistanceReads, 1);
}

TEST_F(ProxyFenceTrackerTest, RepublishesPendingCheckOutAndObservesOnce) {
  proxy_.setIsEnabled(true);
  // Enabling twice must not observe twice, or each notice would be republished two times.
  proxy_.setIsEnabled(true);
  EXPECT_EQ(manager_->isCheckOutPending().observationCount(), 1u);
  EXPECT_EQ(tracker_->focusedFence().observationCount(), 1u);
  manager_->isCheckOutPending().set(true);
  // The repeated true comes through as well. SignalGraph drops such repeats itself, by subscribing
  // with a distinct edge.
  manager_->isCheckOutPending().set(true);
  manager_->isCheckOutPending().set(false);
  EXPECT_THAT(pending_.values, ElementsAre(true, true, false));
  proxy_.setIsEnabled(false);
  EXPECT_EQ(manager_->isCheckOutPending().observationCount(), 0u);
  EXPECT_EQ(tracker_->focusedFence().observationCount(), 0u);
}

TEST(ProxyFenceTrackerQueueTest, NoticesFromAnotherQueueFireOnTheGraphQueue) {
  ScopedContext context;
  auto graph = std::make_shared<ManualExecutor>("graph");
  auto tracker = std::make_shared<FakeFenceTracker>();
  auto manager = std::make_shared<FakeFenceCheckOutManager>();
  auto proxy = std::make_unique<ProxyFenceTracker>(tracker, manager, graph);
  Recorder<ClosestFence> fences(proxy->closestFocusedFence());
  proxy->setIsEnabled(true);
  // The notice is merely posted to the graph executor here, so nothing is recorded until runAll().
  tracker->focus(FakeFence::make("fence-1", 1), 120, 12);
  EXPECT_THAT(fences.values, IsEmpty());
  graph->runAll();
  EXPECT_EQ(fences.values.size(), 1u);
  // A notice posted before the proxy stopped observing is dropped.
  tracker->focus(FakeFence::make("fence-2", 1), 120, 12);
  proxy->setIsEnabled(false);
  graph->runAll();
  EXPECT_EQ(fences.values.size(), 1u);
  proxy->setIsEnabled(true);
  // The tracker outlives the proxy, so destroying a proxy that is still enabled has to take its
  // observation off the tracker.
  proxy.reset();
  EXPECT_EQ(tracker->focusedFence().observationCount(), 0u);
}

}  // namespace
}  // namespace zanthe
