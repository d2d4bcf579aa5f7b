/*
 * Checks that LazyInput yields nothing until it has a source, then calls that source on each read
 * without caching, and that replacing or clearing the source shows at the next read.
 */
#include "signal_processing/LazyInput.hpp"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace zanthe {
namespace {

TEST(LazyInputTest, UnresolvedYieldsNone) {
  LazyInput<std::vector<int>> input;
  EXPECT_FALSE(input.value().has_value());
  EXPECT_FALSE(static_cast<bool>(input.source()));
}

TEST(LazyInputTest, EmptyResultIsPresent) {
  LazyInput<std::vector<int>> input;
  input.resolve([] { return std::vector<int>{}; });
  ASSERT_TRUE(input.value().has_value());
  EXPECT_TRUE(input.value()->empty());
}

TEST(LazyInputTest, EveryReadCallsTheSourceAgain) {
  int calls = 0;
  LazyInput<int> input;
  input.resolve([&] { return ++calls; });
  EXPECT_EQ(input.value(), 1);
  EXPECT_EQ(input.value(), 2);
  EXPECT_EQ(input.value(), 3);
  EXPECT_EQ(calls, 3);
}

TEST(LazyInputTest, ResolvingAgainReleasesTheFirstSource) {
  auto captured = std::make_shared<int>(1);
  std::weak_ptr<int> watch = captured;
  int firstCalls = 0;
  LazyInput<int> input;
  // Moving the pointer into the closure leaves the source as its only owner, so `watch` expires
  // only if the input really drops the first source.
  input.resolve([captured = std::move(captured), &firstCalls] {
    ++firstCalls;
    return *captured;
  });
  input.resolve([] { return 2; });
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(input.value(), 2);
  // Resolving and replacing a source must not call it; only value() does.
  EXPECT_EQ(firstCalls, 0);
}

TEST(LazyInputTest, ClearingTheSourceUnresolves) {
  LazyInput<int> input;
  input.resolve([] { return 1; });
  input.setSource({});
  EXPECT_FALSE(input.value().has_value());
}

}  // namespace
}  // namespace zanthe
