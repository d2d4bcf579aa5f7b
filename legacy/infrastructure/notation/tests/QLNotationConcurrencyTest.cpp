#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "legacy/infrastructure/notation/QLKorvaneConfiguration.hpp"
#include "legacy/infrastructure/notation/tests/NotationTestModel.hpp"

namespace zanthe {
namespace {

using namespace notation_test;

// One registry shared by two configurations (as the transport and the rules persister hold
// them), one of which is also used from two threads at once.
TEST(QLNotationConcurrencyTest, WalksOnSeveralThreadsStayApart) {
  auto registry = makeRegistry();
  QLZantheJSONKorvaneConfiguration shared(registry);
  QLZantheJSONKorvaneConfiguration other(registry);

  auto worker = [&](QLZantheJSONKorvaneConfiguration& configuration, int index) {
    for (int i = 0; i < 200; ++i) {
      auto root = std::make_shared<RuleSet>();
      root->name = "set " + std::to_string(index) + "/" + std::to_string(i);
      root->first = circle("c", i);
      root->second = root->first;
      auto text = configuration.notationStringForObject(QLObjectPtr(root));
      ASSERT_TRUE(text);
      auto copy = configuration.objectForNotationString(*text);
      ASSERT_TRUE(copy);
      auto read = as<RuleSet>(*copy);
      ASSERT_NE(read, nullptr);
      EXPECT_EQ(read->name, root->name);
      EXPECT_EQ(read->first, read->second);
    }
  };
  std::vector<std::thread> threads;
  threads.emplace_back(worker, std::ref(shared), 0);
  threads.emplace_back(worker, std::ref(shared), 1);
  threads.emplace_back(worker, std::ref(other), 2);
  for (auto& t : threads) t.join();
}

// Counts the walks it is told of; each walk it saw begin it must see end.
class WalkCounter : public QLPGraphAdaptationObserver {
 public:
  void willBeginGraphAdaptation(QLGraphAdapter&) override { ++begun; }
  void didFinishGraphAdaptation(QLGraphAdapter&) override { ++finished; }
  std::atomic<int> begun = 0;
  std::atomic<int> finished = 0;
};

// Observers come and go while other threads walk: a walk tells each observer of both its ends or
// of neither.
TEST(QLNotationConcurrencyTest, ObserversComeAndGoDuringWalks) {
  auto registry = makeRegistry();
  QLZantheJSONKorvaneConfiguration configuration(registry);
  auto& graph = configuration.graphAdapter();
  std::atomic<bool> done = false;
  auto walker = [&] {
    for (int i = 0; i < 300; ++i) {
      auto root = std::make_shared<RuleSet>();
      root->first = circle("c", i);
      ASSERT_TRUE(configuration.notationStringForObject(QLObjectPtr(root)));
    }
  };
  std::vector<std::shared_ptr<WalkCounter>> counters;
  std::thread churn([&] {
    while (!done.load()) {
      auto counter = std::make_shared<WalkCounter>();
      graph.addObserver(counter);
      std::this_thread::yield();
      graph.removeObserver(counter.get());
      counters.push_back(std::move(counter));
    }
  });
  std::thread a(walker);
  std::thread b(walker);
  a.join();
  b.join();
  done = true;
  churn.join();
  for (const auto& counter : counters) EXPECT_EQ(counter->begun.load(), counter->finished.load());
}

}  // namespace
}  // namespace zanthe
