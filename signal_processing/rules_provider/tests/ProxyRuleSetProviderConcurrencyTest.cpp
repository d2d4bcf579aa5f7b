/*
 * Stresses two proxies at once: four threads assign rule sets and beacon ranges while a serial
 * queue switches the proxies on and off. Subscribers count all reactions and those that ran off
 * that queue, and the counts are checked once the writers and the queued switches have finished.
 */
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/SerialQueue.hpp"
#include "signal_processing/rules_provider/ProxyRuleSetProvider.hpp"
#include "signal_processing/sensors/ProxyBeaconSensor.hpp"
#include "testing/FakeBeaconSensor.hpp"
#include "testing/FakeRuleSetProvider.hpp"

namespace zanthe {
namespace {

// Older objects change on threads of their own while the graph queue switches the proxies; every
// reaction must land on the graph queue.
TEST(ProxyConcurrencyTest, ChangesFromOtherThreadsReactOnTheGraphQueue) {
  auto graph = SerialQueue::create("graph");
  auto provider = std::make_shared<FakeRuleSetProvider>();
  auto beacons = std::make_shared<FakeBeaconSensor>();
  std::unique_ptr<ProxyRuleSetProvider> rules;
  std::unique_ptr<ProxyBeaconSensor> ranging;
  std::atomic<int> offQueue{0};
  std::atomic<int> reactions{0};
  SignalOwner owner;
  // Built, subscribed and switched on within the queue, since the proxies' state belongs to it.
  graph->sync([&] {
    rules = std::make_unique<ProxyRuleSetProvider>(provider, graph);
    ranging = std::make_unique<ProxyBeaconSensor>(beacons, graph);
    auto check = [&](const bool&) {
      if (!graph->isCurrent()) ++offQueue;
      ++reactions;
    };
    rules->isRuleSetDownloaded().subscribe(owner, check);
    ranging->isRangingForBeacon().subscribe(owner, check);
    rules->setIsEnabled(true);
    ranging->setIsEnabled(true);
  });

  std::vector<std::thread> writers;
  for (int w = 0; w < 4; ++w) {
    writers.emplace_back([&, w] {
      for (int i = 0; i < 200; ++i) {
        // Counts cycle through 0, 1 and 2, mixing empty and filled rule sets.
        provider->ruleSet().set(FakeRuleSetProvider::ruleSetWithRuleCount(i % 3));
        beacons->detectedBeaconRanges().set(FakeBeaconSensor::ranges((i + w) % 2));
      }
    });
  }
  // The proxies start on, so i = 0 changes nothing and i = 1 is the first switch-off, which itself
  // fires and makes the reaction count positive whatever the timing.
  for (int i = 0; i < 50; ++i) {
    graph->async([&, i] {
      rules->setIsEnabled(i % 2 == 0);
      ranging->setIsEnabled(i % 2 == 0);
    });
  }
  for (auto& t : writers) t.join();
  // With the writers joined, no new changes arrive; this runs behind the tasks already queued and
  // destroys the proxies on their own queue.
  graph->sync([&] {
    rules.reset();
    ranging.reset();
  });
  EXPECT_EQ(offQueue.load(), 0);
  EXPECT_GT(reactions.load(), 0);
  EXPECT_EQ(provider->ruleSet().observationCount(), 0u);
}

}  // namespace
}  // namespace zanthe
