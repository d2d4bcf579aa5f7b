/*
 * Checks that a reducer reruns its rule over the newest value of each key on every update and
 * publishes each result, and that keys compare by type as well as value. Apart from the name
 * check, the node tests drive a summing rule through one fixture, which logs what the rule
 * receives and what a subscriber receives.
 */
#include "signal_processing/ReduceNode.hpp"

#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zanthe {
namespace {

using ::testing::ElementsAre;

struct Call {
  std::optional<int> last;
  std::size_t entries;
};

// Sums every contribution and records what the rule was handed.
struct SummingFixture {
  std::vector<Call> calls;
  std::vector<int> fired;
  SignalOwner owner;
  // The rule and the subscriber both capture this, so a fixture has to stay where it was built.
  ReduceNode<int> node{"sum", [this](const std::optional<int>& last, const auto& data) {
                         calls.push_back({last, data.size()});
                         int sum = 0;
                         for (const auto& [key, v] : data) sum += v;
                         return sum;
                       }};
  // Subscribing before any update lets fired include the first result.
  SummingFixture() {
    node.value().subscribe(owner, [this](const int& v) { fired.push_back(v); });
  }
};

TEST(ReduceNodeTest, NameCarriesThePrefix) {
  ReduceNode<bool> node("motion sensor requirement", [](auto, const auto&) { return false; });
  EXPECT_EQ(node.name(), "Reducer motion sensor requirement");
}

TEST(ReduceNodeTest, SilentUntilTheFirstUpdate) {
  SummingFixture f;
  EXPECT_FALSE(f.node.value().lastValue().has_value());
  EXPECT_TRUE(f.fired.empty());
}

TEST(ReduceNodeTest, FirstUpdateHandsNoLastValueAndOneEntry) {
  SummingFixture f;
  f.node.update("a", 3);
  ASSERT_EQ(f.calls.size(), 1u);
  EXPECT_FALSE(f.calls[0].last.has_value());
  EXPECT_EQ(f.calls[0].entries, 1u);
  EXPECT_THAT(f.fired, ElementsAre(3));
}

// The sum is 5 after the replacement, 5+1=6 with the integer key and 6+10=16 with the text key.
// The last value handed in is the previous result, so the fourth call sees 6 beside three entries.
TEST(ReduceNodeTest, SameKeyReplacesDifferentKeysAccumulate) {
  SummingFixture f;
  f.node.update("a", 3);
  f.node.update("a", 5);   // replaces a
  f.node.update(7, 1);     // a key of another type
  f.node.update("7", 10);  // text "7" is not the integer 7
  EXPECT_THAT(f.fired, ElementsAre(3, 5, 6, 16));
  ASSERT_EQ(f.calls.size(), 4u);
  EXPECT_EQ(f.calls[1].entries, 1u);
  EXPECT_EQ(f.calls[1].last, 3);
  EXPECT_EQ(f.calls[3].entries, 3u);
  EXPECT_EQ(f.calls[3].last, 6);
}

TEST(ReduceNodeTest, FiresAlsoWhenTheResultIsUnchanged) {
  SummingFixture f;
  f.node.update("a", 2);
  f.node.update("a", 2);
  // A new entry worth 0 changes the key set but not the sum, and still has to publish.
  f.node.update("b", 0);
  EXPECT_THAT(f.fired, ElementsAre(2, 2, 2));
}

TEST(AnyHashableTest, EqualityNeedsSameTypeAndValue) {
  EXPECT_EQ(AnyHashable("x"), AnyHashable(std::string("x")));
  EXPECT_NE(AnyHashable(1), AnyHashable(1L));
  EXPECT_NE(AnyHashable(1), AnyHashable(2));
  // Equal keys must hash alike, or a hashed container could hold both.
  EXPECT_EQ(std::hash<AnyHashable>{}(AnyHashable("x")),
            std::hash<AnyHashable>{}(AnyHashable(std::string("x"))));
  ASSERT_NE(AnyHashable(4).as<int>(), nullptr);
  EXPECT_EQ(*AnyHashable(4).as<int>(), 4);
  EXPECT_EQ(AnyHashable(4).as<long>(), nullptr);
}

TEST(AnyHashableTest, TextKeysOwnTheirTextWhateverFormTheyCameIn) {
  std::string text = "accuracyModifier";
  // The key is made from a view into text, which is then overwritten; a key that kept only the
  // view would lose its value.
  const AnyHashable fromView{std::string_view(text)};
  text.assign("overwritten, and longer than any short-string buffer");
  EXPECT_EQ(fromView, AnyHashable("accuracyModifier"));
  ASSERT_NE(fromView.as<std::string>(), nullptr);
  EXPECT_EQ(*fromView.as<std::string>(), "accuracyModifier");
}

}  // namespace
}  // namespace zanthe
