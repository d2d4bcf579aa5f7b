#include <gtest/gtest.h>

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

}  // namespace
}  // namespace zanthe
