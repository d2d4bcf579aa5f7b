#include <gtest/gtest.h>

#include "network/ExponentialRetry.hpp"
#include "testing/FakeNetworkReachability.hpp"

namespace zanthe {
namespace {

std::shared_ptr<NetworkReachability> monitorOf(FakeNetwork& network) {
  return network.factory()({}).value();
}

TEST(ObserveReachabilityTest, OnlineFulfilsAtOnceWithoutStartingTheNotifier) {
  auto network = FakeNetwork::create(ReachabilityConnection::wifi);
  auto reached = observeReachability(monitorOf(*network));
  EXPECT_TRUE(reached.isFulfilled());
  EXPECT_EQ(network->startedCount(), 0u);
}

TEST(ObserveReachabilityTest, OfflineWaitsForTheConnectionThenStopsTheNotifier) {
  auto network = FakeNetwork::create();
  auto reached = observeReachability(monitorOf(*network));
  EXPECT_TRUE(reached.isPending());
  EXPECT_EQ(network->startedCount(), 1u);
  network->setConnection(ReachabilityConnection::cellular);
  EXPECT_TRUE(reached.isFulfilled());
  EXPECT_EQ(network->startedCount(), 0u);
}

TEST(ObserveReachabilityTest, NoticesThatCannotBeMissed) {
  const struct {
    const char* name;
    bool reportsOnStart;
    bool changeDuringStart;
  } cases[] = {
      {"a change while the notifier starts, without a notice", false, true},
      {"a monitor that reports once on start", true, true},
  };
  for (const auto& c : cases) {
    auto network = FakeNetwork::create();
    network->setReportsOnStart(c.reportsOnStart);
    if (c.changeDuringStart) {
      network->setOnStart([weak = std::weak_ptr<FakeNetwork>(network)] {
        weak.lock()->setConnectionSilently(ReachabilityConnection::wifi);
      });
    }
    auto reached = observeReachability(monitorOf(*network));
    EXPECT_TRUE(reached.isFulfilled()) << c.name;
    EXPECT_EQ(network->startedCount(), 0u) << c.name;
  }
}

TEST(ObserveReachabilityTest, ANotifierThatCannotStartRejects) {
  auto network = FakeNetwork::create();
  network->setStartFails(true);
  auto reached = observeReachability(monitorOf(*network));
  ASSERT_TRUE(reached.isRejected());
  EXPECT_EQ(Error::from(reached.result()->error()).domain, "FakeNetwork");
}

}  // namespace
}  // namespace zanthe
