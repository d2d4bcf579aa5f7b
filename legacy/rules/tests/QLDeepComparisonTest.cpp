/*
 * Checks deep comparison of rule objects: plain values, nested collections, classes with their own
 * equality, unknown kinds and graphs that contain themselves. Small helpers build the objects, and
 * a table of pairs runs through QLDeepComparison in a loop. The fixture puts a capturing log in
 * place before a test and takes it out afterwards, so tests can check which comparisons fell back
 * to plain equality. It also checks that no pair stayed registered as being compared.
 */
#include "legacy/rules/objects/QLDeepComparison.hpp"

#include <gtest/gtest.h>

#include "testing/CapturingLogMsg.hpp"

namespace zanthe {
namespace {

// A class that compares by value.
class Tag : public QLClass<Tag>, public QLPDeepComparison {
 public:
  static constexpr std::string_view kClassName = "Tag";
  explicit Tag(int value) : value(value) {}
  // The cast accepts a Tag or a SpecialTag, so this method would call both orders equal. The false
  // expected for "base first, derived second" therefore has to come from QLDeepComparison itself.
  bool isDeepEqual(const QLObject& other) const override {
    const auto* tag = dynamic_cast<const Tag*>(&other);
    return tag != nullptr && tag->value == value;
  }
  int value;
};
// Derived from a deep-comparing class: still an instance of the base's class.
class SpecialTag final : public QLClass<SpecialTag, Tag> {
 public:
  static constexpr std::string_view kClassName = "SpecialTag";
  using QLClass::QLClass;
};
// A class of unknown kind: compared by plain equality (identity).
class Opaque final : public QLClass<Opaque> {
 public:
  // This name ends the log line that the test of unknown kinds expects.
  static constexpr std::string_view kClassName = "Opaque";
};

QLObjectPtr num(double v) {
  return QLNumber::make(v);
}
QLObjectPtr str(const char* s) {
  return QLString::make(s);
}
std::shared_ptr<QLArray> list(QLArray::Items items) {
  return std::make_shared<QLArray>(std::move(items));
}
std::shared_ptr<QLSet> set(const std::vector<QLObjectPtr>& members) {
  return std::make_shared<QLSet>(members);
}
std::shared_ptr<QLDictionary> dict(QLDictionary::Entries entries) {
  return std::make_shared<QLDictionary>(std::move(entries));
}

class QLDeepComparisonTest : public ::testing::Test {
 protected:
  void SetUp() override { QLLogMsg::setSharedLogMsg(log_); }
  void TearDown() override {
    QLLogMsg::setSharedLogMsg(nullptr);
    // A pair left behind would make a later comparison of the same two addresses end early as
    // equal.
    EXPECT_FALSE(QLOngoingComparisonsExist());
  }
  std::shared_ptr<CapturingLogMsg> log_ = std::make_shared<CapturingLogMsg>();
};

TEST_F(QLDeepComparisonTest, ValuesAndCollections) {
  const auto x = std::make_shared<Tag>(1), xPrime = std::make_shared<Tag>(1),
             y = std::make_shared<Tag>(2);
  // The fraction matters: 1000.2 + 0.7 = 1000.9 stays in second 1000, while 1000.2 + 0.9 = 1001.1
  // reaches second 1001. Dates less than a second apart can thus still differ.
  const Date noon = Date::fromSecondsSinceReferenceDate(1000.2);
  struct Case {
    const char* name;
    QLObjectPtr a, b;
    bool equal;
  };
  // Order matters in lists but not in sets. In "set with a partner used twice", x and xPrime both
  // match x and nothing matches y, so a member of the second set may serve as partner just once.
  const Case cases[] = {
      {"absent and absent", nullptr, nullptr, false},
      {"number and absent", num(1), nullptr, false},
      {"equal numbers", num(1), num(1), true},
      {"different numbers", num(1), num(2), false},
      {"equal strings", str("a"), str("a"), true},
      {"string and number", str("1"), num(1), false},
      {"dates within one second", QLDate::make(noon), QLDate::make(noon.adding(0.7)), true},
      {"dates across a second", QLDate::make(noon), QLDate::make(noon.adding(0.9)), false},
      {"deep-equal objects", x, xPrime, true},
      {"deep-unequal objects", x, y, false},
      {"derived first, base second", std::make_shared<SpecialTag>(1), x, true},
      {"base first, derived second", x, std::make_shared<SpecialTag>(1), false},
      {"lists in order", list({num(1), num(2)}), list({num(1), num(2)}), true},
      {"lists out of order", list({num(1), num(2)}), list({num(2), num(1)}), false},
      {"lists of different length", list({num(1)}), list({num(1), num(1)}), false},
      {"two empty lists", list({}), list({}), true},
      {"sets in any order", set({num(1), num(2)}), set({num(2), num(1)}), true},
      {"set with a partner used twice", set({x, xPrime}), set({x, y}), false},
      {"sets of deep-equal members", set({x, y}), set({std::make_shared<Tag>(2), xPrime}), true},
      {"dictionaries, same keys", dict({{"k", num(1)}}), dict({{"k", num(1)}}), true},
      {"dictionaries, other key", dict({{"k", num(1)}}), dict({{"j", num(1)}}), false},
      {"dictionaries, other value", dict({{"k", num(1)}}), dict({{"k", num(2)}}), false},
      {"nested collections", list({set({num(1)}), dict({{"k", list({str("a")})}})}),
       list({set({num(1)}), dict({{"k", list({str("a")})}})}), true},
      {"list and set", list({num(1)}), set({num(1)}), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QLDeepComparison(c.a.get(), c.b.get()), c.equal) << c.name;
  }
  EXPECT_TRUE(log_->take().empty());  // every kind above is known
}

TEST_F(QLDeepComparisonTest, NullPlaceholderIsAbsentForListsOnly) {
  const QLObject* null = QLNull::null().get();
  const auto empty = list({});
  // Two absent lists are equal here, although QLDeepComparison calls two absent objects unequal.
  EXPECT_TRUE(QLArraysEqualObjects(null, nullptr));
  EXPECT_FALSE(QLArraysEqualObjects(null, empty.get()));
  EXPECT_FALSE(QLSetsEqualObjects(null, nullptr));
  EXPECT_FALSE(QLDictionariesEqualObjects(null, nullptr));
  // Two absent sets are equal, so the false for the placeholder above comes from the placeholder,
  // not from absence.
  EXPECT_TRUE(QLSetsEqualObjects(nullptr, nullptr));
}

TEST_F(QLDeepComparisonTest, UnknownKindsUsePlainEqualityWithALogLine) {
  const auto a = list({QLNull::null()}), b = list({QLNull::null()});
  EXPECT_TRUE(QLDeepComparison(a.get(), b.get()));
  auto lines = log_->take();
  // The lists are a known kind, so the one line comes from their single pair of members.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].severity, 1);
  EXPECT_EQ(lines[0].message, "Unknown type passed to object comparison: QLNull");

  const auto o1 = std::make_shared<Opaque>(), o2 = std::make_shared<Opaque>();
  EXPECT_FALSE(QLDeepComparison(o1.get(), o2.get()));
  // Even an object compared with itself is logged, which makes two lines for the two calls.
  EXPECT_TRUE(QLDeepComparison(o1.get(), o1.get()));
  lines = log_->take();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].message, "Unknown type passed to object comparison: Opaque");
}

TEST_F(QLDeepComparisonTest, SelfContainingGraphsCompareEqual) {
  const auto a = list({}), b = list({});
  // Comparing a with b reaches the pair (a, b) again through their members. That pair is already
  // in progress and counts as equal, which ends the recursion.
  a->items().push_back(a);
  b->items().push_back(b);
  EXPECT_TRUE(QLDeepComparison(a.get(), b.get()));
  // A cycle through a dictionary and a set.
  const auto d1 = dict({}), d2 = dict({});
  const auto s1 = set({num(1)}), s2 = set({num(1)});
  // The cycle is s1 to d1 and back to s1 under "self"; s2 and d2 mirror it.
  s1->add(d1);
  s2->add(d2);
  d1->entries()["self"] = s1;
  d2->entries()["self"] = s2;
  EXPECT_TRUE(QLDeepComparison(s1.get(), s2.get()));
  // An extra key deep in the cycle must still make the sets unequal, so a repeated pair may not
  // hide a real difference.
  d2->entries()["other"] = num(3);
  EXPECT_FALSE(QLDeepComparison(s1.get(), s2.get()));
  EXPECT_FALSE(QLOngoingComparisonsExist());
  // Break the cycles so the objects are released.
  a->items().clear();
  b->items().clear();
  // Emptying the dictionaries is enough for the second cycle, since they held the references back
  // to the sets.
  d1->entries().clear();
  d2->entries().clear();
}

// A member that looks at the registry while its list is compared.
class Probe final : public QLClass<Probe>, public QLPDeepComparison {
 public:
  static constexpr std::string_view kClassName = "Probe";
  // True only while (outer, other) is registered in that order and the reverse is not: pairs are
  // ordered.
  bool isDeepEqual(const QLObject&) const override {
    return ComparisonIsOngoing({outer, other}) && !ComparisonIsOngoing({other, outer});
  }
  // Raw pointers, because the lists own the probe and shared ones would form a cycle. The lists
  // must outlive the comparison.
  const QLObject* outer = nullptr;
  const QLObject* other = nullptr;
};

TEST_F(QLDeepComparisonTest, RegistryHoldsThePairsInProgress) {
  const auto probe = std::make_shared<Probe>();
  // Both lists hold the same probe, so their equality rests on what it sees in the registry.
  const auto a = list({probe}), b = list({probe});
  probe->outer = a.get();
  probe->other = b.get();
  EXPECT_FALSE(QLOngoingComparisonsExist());
  EXPECT_TRUE(QLDeepComparison(a.get(), b.get()));
  EXPECT_FALSE(QLOngoingComparisonsExist());
}

}  // namespace
}  // namespace zanthe
