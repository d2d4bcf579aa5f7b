/*
 * Checks two helpers with tables of cases: one tells whether a text holds a colon, the other
 * picks, from a set of candidate classes, the one nearest to a given class on its chain of bases.
 * The classes are plain QLRuntimeClass values linked by pointers to their base.
 */
#include "legacy/infrastructure/utilities/QLClassUtilities.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace zanthe {
namespace {

TEST(QLStringContainsSeparatorCharTest, FindsTheSeparatorAnywhere) {
  // The last text has three non-ASCII bytes between its letters and counts as having no separator.
  // Its literal is split because a hex escape takes every hex digit that follows, so the b would
  // be read as part of it.
  struct Case {
    const char* text;
    bool contains;
  } cases[] = {
      {"QLRuleSet:42", true},
      {":", true},
      {"42:", true},
      {"a::b", true},
      {"QLRuleSet42", false},
      {"", false},
      {"a;b", false},
      {"a\xef\xbc\x9a"
       "b",
       false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QLStringContainsSeparatorChar(c.text), c.contains) << c.text;
  }
}

class QLClosestAncestorOfClassTest : public ::testing::Test {
 protected:
  // The chain runs SmallCircle, Circle, Shape, NSObject; Other is a side branch under the same
  // root.
  QLRuntimeClass root{"NSObject", nullptr, nullptr};
  QLRuntimeClass shape{"Shape", &root, nullptr};
  QLRuntimeClass circle{"Circle", &shape, nullptr};
  QLRuntimeClass smallCircle{"SmallCircle", &circle, nullptr};
  QLRuntimeClass other{"Other", &root, nullptr};
};

// Distance decides, not position in the collection: for smallCircle, circle is one step up, shape
// two and root three, so circle wins from the middle of the list.
TEST_F(QLClosestAncestorOfClassTest, PicksTheNearestCandidateUpTheChain) {
  struct Case {
    const char* name;
    std::vector<const QLRuntimeClass*> candidates;
    const QLRuntimeClass* cls;
    const QLRuntimeClass* expected;
  } cases[] = {
      {"itself wins over an earlier base",
       {&root, &shape, &smallCircle},
       &smallCircle,
       &smallCircle},
      {"nearest base, whatever the order", {&root, &circle, &shape}, &smallCircle, &circle},
      {"unrelated candidates skipped", {&other, &shape}, &smallCircle, &shape},
      {"subclasses are no ancestors", {&smallCircle}, &shape, nullptr},
      {"null candidate skipped", {nullptr, &root}, &circle, &root},
      {"empty collection", {}, &circle, nullptr},
      {"no class", {&root, &shape}, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QLClosestAncestorOfClass(c.candidates, c.cls), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace zanthe
