/*
 * Sends rule sets through a configuration and back, and checks that what returns is deeply equal,
 * is a separate object and responds to cleaning as the original does. Each parameterized test runs
 * over three channels (notation, string, data), with the channel picked by the test parameter and
 * hidden behind the fixture's roundTrip. One configuration both writes and reads within a test,
 * built on a registry that also knows the test action kinds. A separate plain test feeds
 * handwritten texts to the rule model's own registry and expects each to be refused.
 */
#include "legacy/rules/QLRuleModelNotation.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "legacy/infrastructure/notation/QLKorvaneConfiguration.hpp"
#include "legacy/rules/actions/QLMessageAction.hpp"
#include "legacy/rules/actions/QLURLAction.hpp"
#include "legacy/rules/geometry/QLBoundingBox.hpp"
#include "legacy/rules/geometry/QLPolygonal.hpp"
#include "legacy/rules/objects/QLDeepComparison.hpp"
#include "legacy/rules/tests/RuleModelFixtures.hpp"

namespace zanthe {
namespace {

using namespace testing_rules;

// The rule model's classes and this folder's two test action kinds.
std::shared_ptr<const QLTypeRegistry> testRegistry() {
  auto b = QLTypeRegistry::builder();
  QLRuleModelNotation::registerClasses(b);
  // The usable flag is registered with its getter and setter so that it travels with the action.
  // The cleaning tests depend on this: an action written as not usable has to be not usable in the
  // copy as well, or there would be nothing to remove there.
  b.addClass<CheckedAction, QLAction>("CheckedAction")
      .property("usable", &CheckedAction::usable, &CheckedAction::setUsable);
  b.addClass<PlainAction, QLAction>("PlainAction");
  return b.build();
}

using Channel =
    std::function<std::expected<QLAny, Error>(QLKorvaneStringConfiguration&, const QLAny&)>;
// One way to write a value and read it back. The name becomes the last part of the generated test
// name, so it must be unique within the table and made of letters, digits or underscores.
struct ChannelCase {
  const char* name;
  Channel roundTrip;
};

// Each entry pairs a writing call with the reading call for the same form. A failed write returns
// its error at once, so reading is tried only on a result that exists, and both kinds of failure
// reach the fixture the same way.
const ChannelCase kChannels[] = {
    {"notation",
     [](QLKorvaneStringConfiguration& c, const QLAny& g) -> std::expected<QLAny, Error> {
       auto n = c.notationForObject(g);
       if (!n) return std::unexpected(n.error());
       return c.objectForNotation(*n);
     }},
    {"string",
     [](QLKorvaneStringConfiguration& c, const QLAny& g) -> std::expected<QLAny, Error> {
       auto s = c.notationStringForObject(g);
       if (!s) return std::unexpected(s.error());
       return c.objectForNotationString(*s);
     }},
    {"data",
     [](QLKorvaneStringConfiguration& c, const QLAny& g) -> std::expected<QLAny, Error> {
       auto d = c.dataForObject(g);
       if (!d) return std::unexpected(d.error());
       return c.objectFromData(*d);
     }},
};

// GoogleTest builds a new fixture for each test and channel, so nothing the configuration may
// remember from one run reaches the next.
class QLRuleModelNotationTest : public ::testing::TestWithParam<ChannelCase> {
 protected:
  // Returns null both when the channel reports an error and when the value read is not a rule set,
  // so callers assert on the pointer before using it. EXPECT is used here because the ASSERT
  // macros return without a value and cannot stand in a function that returns one.
  std::shared_ptr<QLRuleSet> roundTrip(const std::shared_ptr<QLRuleSet>& set) {
    auto copy = GetParam().roundTrip(configuration_, QLObjectPtr(set));
    EXPECT_TRUE(copy.has_value()) << (copy ? "" : copy.error().localizedDescription);
    if (!copy) return nullptr;
    return std::dynamic_pointer_cast<QLRuleSet>(objectOf(*copy));
  }
  // Uses the string form whichever channel the test runs on, so two rule sets can be compared as
  // text. On failure the error description takes the place of the text.
  std::string text(const std::shared_ptr<QLRuleSet>& set) {
    auto s = configuration_.notationStringForObject(QLObjectPtr(set));
    return s ? *s : s.error().localizedDescription;
  }

  QLKorvaneStringConfiguration configuration_{testRegistry()};
};

// Deep equality of two rule sets, member by member. Deep comparison takes a sequence or
// percentage filter for a value of unknown kind (equal only to itself), so a rule's filter is
// compared through the filter's own isDeepEqual (its class and deep-equal children).
void expectSameRuleSet(const QLRuleSet& copy, const QLRuleSet& original) {
  EXPECT_EQ(copy.ID(), original.ID());
  // The sizes must match before the loop, since the index runs over the copy's rules and is used
  // on the original's as well.
  ASSERT_EQ(copy.rules().size(), original.rules().size());
  for (std::size_t i = 0; i < copy.rules().size(); ++i) {
    const auto& a = copy.rules()[i];
    const auto& b = original.rules()[i];
    // Null rules are legal entries here. Two nulls match, one null against a rule is a failure,
    // and in both cases the members below must not be touched.
    if (a == nullptr || b == nullptr) {
      EXPECT_EQ(a == nullptr, b == nullptr) << "rule " << i;
      continue;
    }
    EXPECT_EQ(a->name(), b->name()) << "rule " << i;
    EXPECT_EQ(a->description(), b->description()) << "rule " << i;
    // This has to stop the helper rather than just record a failure: the next check tests only the
    // copy's filter for null and then dereferences the original's too.
    ASSERT_EQ(a->filter() == nullptr, b->filter() == nullptr) << "rule " << i;
    if (a->filter() != nullptr) {
      EXPECT_TRUE(a->filter()->isDeepEqual(*b->filter())) << "rule " << i;
    }
    EXPECT_TRUE(QLArraysEqualObjects(&a->actions(), &b->actions())) << "rule " << i;
  }
  EXPECT_TRUE(QLArraysEqualObjects(&copy.setupActions(), &original.setupActions()));
  EXPECT_TRUE(QLArraysEqualObjects(&copy.teardownActions(), &original.teardownActions()));
  EXPECT_TRUE(QLDeepComparison(copy.validDateRange().get(), original.validDateRange().get()));
}

TEST_P(QLRuleModelNotationTest, EveryKindOfFilterAndRangeComesBackDeepEqualAndValid) {
  const auto set = everyKindRuleSet();
  set->setID("set-1");
  set->setCreationTime(Date::fromUnixTime(1'700'000'000));
  set->setValidArea(std::make_shared<QLPolygon>(
      std::vector<QLPoint>{QLPoint(10, 50), QLPoint(10.1, 50), QLPoint(10.05, 50.1)}));
  // Shapes of the other kinds, behind fences of a rule of their own.
  const auto box = std::make_shared<QLRuleFence>(
      "box", "box", QLFence::kHighAccuracy,
      std::make_shared<QLBoundingBox>(QLPoint(10.2, 50.2), QLPoint(10.1, 50.1)));
  const auto line = std::make_shared<QLRuleFence>(
      "line", "line", QLFence::kHighAccuracy,
      std::make_shared<QLLineString>(QLPoint(10, 50), QLPoint(10.3, 50.3)));
  // This is a vector of its own, so the extra rule is added without changing the first set. The
  // fixture set brings three rules, which makes the added one index 3 in the checks below.
  auto rules = set->rules();
  rules.push_back(QLRule::ruleWithFilter(
      std::make_shared<QLCompositeFilter>(std::vector<QLFilterPtr>{
          std::make_shared<QLFenceFilter>(box), std::make_shared<QLFenceFilter>(line)}),
      plain("shapes")));
  // The factory is given just the rules and the date range. The ID, creation time, valid area and
  // both action lists have to be carried over by hand, or the round trip would be tested without
  // them.
  const auto full = QLRuleSet::ruleSetWithRules(rules, set->validDateRange());
  full->setID(set->ID());
  full->setCreationTime(set->creationTime());
  full->setValidArea(set->validArea());
  full->setupActions().items() = set->setupActions().items();
  full->teardownActions().items() = set->teardownActions().items();
  // The set must be valid before it is written, otherwise the validity checks on the copy would
  // prove nothing about the round trip.
  ASSERT_TRUE(full->valid());

  const auto copy = roundTrip(full);
  ASSERT_NE(copy, nullptr);
  // Compares the pointers, not the contents: the copy has to be a new object, or the equality
  // checks after it would compare the set with itself.
  EXPECT_NE(copy, full);
  expectSameRuleSet(*copy, *full);
  // The rules under a composite filter compare deeply as a whole.
  EXPECT_TRUE(QLDeepComparison(copy->rules()[0].get(), full->rules()[0].get()));
  EXPECT_TRUE(QLDeepComparison(copy->rules()[3].get(), full->rules()[3].get()));
  EXPECT_TRUE(copy->valid());
  // The removal methods report whether they took anything out, so false from each of the three
  // means that reading back introduced no invalid member.
  EXPECT_FALSE(copy->removeRulesWithInvalidFilters());
  EXPECT_FALSE(copy->removeInvalidRuleActions());
  EXPECT_FALSE(copy->removeInvalidSetupTeardownActions());
  // Nothing the deep comparison leaves out is lost either: shapes, fence records, beacons,
  // range values, times and the rule set's own fields write the same notation again.
  EXPECT_EQ(text(copy), text(full));
  // A fence met in two rules stays one fence.
  EXPECT_EQ(copy->fences().size(), full->fences().size());
  ASSERT_EQ(copy->countedSpatialObjects().size(), full->countedSpatialObjects().size());
  EXPECT_EQ(copy->countedSpatialObjects()[0].second, 2u);
}

TEST_P(QLRuleModelNotationTest, InvalidMembersReadBackAndTheSameOnesAreRemoved) {
  const auto base = everyKindRuleSet();
  auto rules = base->rules();
  // Four entries that cleaning must drop: a fence filter without a fence, a composite filter
  // without children, a speed filter given a degree range, and a null rule. With the three rules
  // of the base set this makes seven, the null one at index 6.
  rules.push_back(QLRule::ruleWithFilter(std::make_shared<QLFenceFilter>(nullptr), plain("x")));
  rules.push_back(QLRule::ruleWithFilter(std::make_shared<QLCompositeFilter>(), plain("y")));
  rules.push_back(QLRule::ruleWithFilter(
      std::make_shared<QLSpeedFilter>(QLRangeSet(std::make_shared<QLDegreeRange>(0, 10))),
      plain("z")));
  rules.push_back(nullptr);
  const auto set = QLRuleSet::ruleSetWithRules(rules, base->validDateRange());
  // Mixes usable and unusable actions with values that are not actions at all. The order matters,
  // because the checks below compare the ids as ordered lists.
  set->rules()[0]->actions().items() = {checked("ok", true),      QLString::make("text"),
                                        checked("broken", false), QLNumber::make(7),
                                        plain("plain"),           QLNull::null()};
  set->setupActions().items() = {QLString::make("s"), checked("bad setup", false),
                                 QLNumber::make(1), plain("p"), checked("good setup", true)};
  set->teardownActions().items() = {checked("bad teardown", false), QLNumber::make(2)};

  const auto copy = roundTrip(set);
  ASSERT_NE(copy, nullptr);
  // Reading does not judge validity: the invalid set comes back whole, with its seven entries in
  // place, and cleaning is a separate step.
  EXPECT_FALSE(copy->valid());
  ASSERT_EQ(copy->rules().size(), 7u);
  EXPECT_EQ(copy->rules()[6], nullptr);
  EXPECT_EQ(
      idsOf(copy->rules()[0]->actions()),
      (std::vector<std::string>{"ok", "string text", "broken", "number 7", "plain", "other"}));

  // Filters are cleaned first. Seven entries less the four bad ones leave three, so index 2 below
  // is the last rule of the base set, whose actions a and b are untouched.
  EXPECT_TRUE(copy->removeRulesWithInvalidFilters());
  ASSERT_EQ(copy->rules().size(), 3u);
  // In a rule's actions the string, the number and the null go along with the unusable action,
  // which leaves two of six.
  EXPECT_TRUE(copy->removeInvalidRuleActions());
  EXPECT_EQ(idsOf(copy->rules()[0]->actions()), (std::vector<std::string>{"ok", "plain"}));
  EXPECT_EQ(idsOf(copy->rules()[2]->actions()), (std::vector<std::string>{"a", "b"}));
  // Setup and teardown lists are cleaned by a milder rule than rule actions: strings and numbers
  // stay, and just the unusable actions go. Setup keeps four of five entries and teardown one of
  // two.
  EXPECT_TRUE(copy->removeInvalidSetupTeardownActions());
  EXPECT_EQ(idsOf(copy->setupActions()),
            (std::vector<std::string>{"string s", "number 1", "p", "good setup"}));
  EXPECT_EQ(idsOf(copy->teardownActions()), (std::vector<std::string>{"number 2"}));
  EXPECT_TRUE(copy->valid());
  // The original, cleaned in memory, ends as the copy does.
  set->removeRulesWithInvalidFilters();
  // The original is cleaned only now, after it has been written, because cleaning it earlier would
  // have left no invalid members to send through the channel.
  set->removeInvalidRuleActions();
  set->removeInvalidSetupTeardownActions();
  expectSameRuleSet(*copy, *set);
}

TEST_P(QLRuleModelNotationTest, MessageAndUrlActionsComeBackAndOnlyReadableUrlsStay) {
  auto welcome = std::make_shared<QLMessageAction>("welcome");
  welcome->setTitle("Welcome");
  welcome->setMessage("Doors open at nine");
  welcome->setIconURL("https://example.org/icon.png");
  // The text is optional so that one helper can build an action with a readable URL, one with text
  // that is no URL, and one with no text at all.
  const auto urlOf = [](const char* id, std::optional<std::string> text) {
    auto action = std::make_shared<QLURLAction>(id);
    action->setUrlText(std::move(text));
    return action;
  };
  const auto set = QLRuleSet::ruleSetWithRules(
      {QLRule::ruleWithFilter(std::make_shared<QLFenceFilter>(fence("f-1")),
                              QLArray::Items{welcome, urlOf("offers", "https://example.org/offers"),
                                             urlOf("broken", "not a url"), urlOf("none", {})})});
  // Looks for the class tags in the written text itself, so the names under which the two actions
  // are stored are pinned, not just their ability to be read back.
  EXPECT_NE(text(set).find(R"("@class":"QLMessageAction")"), std::string::npos);
  EXPECT_NE(text(set).find(R"("@class":"QLURLAction")"), std::string::npos);

  const auto copy = roundTrip(set);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->rules().size(), 1u);
  EXPECT_TRUE(QLArraysEqualObjects(&copy->rules()[0]->actions(), &set->rules()[0]->actions()));
  const auto& actions = copy->rules()[0]->actions().items();
  ASSERT_EQ(actions.size(), 4u);
  // The cast gives null if the action came back as some other class, so this also checks that the
  // concrete type survived.
  const auto message = std::dynamic_pointer_cast<QLMessageAction>(actions[0]);
  ASSERT_NE(message, nullptr);
  // The body is put together from title and message with " - " between them, so both must have
  // been restored for this to match.
  EXPECT_EQ(message->notificationBody(), "Welcome - Doors open at nine");
  EXPECT_EQ(message->iconURL(), "https://example.org/icon.png");
  const auto offers = std::dynamic_pointer_cast<QLURLAction>(actions[1]);
  ASSERT_NE(offers, nullptr);
  EXPECT_EQ(offers->url(), Url::parse("https://example.org/offers"));
  // The raw text is what travels, not a parsed URL. Unreadable text therefore returns unchanged,
  // and a missing text returns as missing rather than as an empty string.
  EXPECT_EQ(std::dynamic_pointer_cast<QLURLAction>(actions[2])->urlText(), "not a url");
  EXPECT_EQ(std::dynamic_pointer_cast<QLURLAction>(actions[3])->urlText(), std::nullopt);

  // The cleaning keeps the message and the URL that reads.
  EXPECT_TRUE(copy->removeInvalidRuleActions());
  EXPECT_EQ(idsOf(copy->rules()[0]->actions()), (std::vector<std::string>{"welcome", "offers"}));
}

// Runs the three parameterized tests over the three channels, nine runs in total, and names each
// run after its channel so that a failure shows which form is at fault.
INSTANTIATE_TEST_SUITE_P(Channels, QLRuleModelNotationTest, ::testing::ValuesIn(kChannels),
                         [](const auto& info) { return std::string(info.param.name); });

// This suite has a name of its own because GoogleTest requires all tests of one suite to share a
// fixture class, and these cases need no channel.
TEST(QLRuleModelNotationErrorsTest, ValuesThatDoNotFitAreRefused) {
  struct Case {
    const char* name;
    const char* text;
  };
  // Each text is well-formed JSON with class tags, so what must be refused is the value: a null
  // where an object is needed, an object of the wrong class, a number out of range, or a class
  // that cannot be created.
  const Case cases[] = {
      {"a circle without a centre", R"({"@class":"QLCircle","@id":"1","center":null,"radius":5})"},
      {"a polygon with a missing vertex",
       R"({"@class":"QLPolygon","@id":"1","vertices":{"@class":"NSMutableArray","@id":"2",)"
       R"("items":[null]}})"},
      {"a rule set whose rules hold a shape",
       R"({"@class":"QLRuleSet","@id":"1","rules":{"@class":"NSMutableArray","@id":"2",)"
       R"("items":[{"@class":"QLPoint","@id":"3","latitude":1,"longitude":2}]}})"},
      {"a negative hour", R"({"@class":"QLTimeOfDay","@id":"1","hour":-1})"},
      {"an abstract filter", R"({"@class":"QLFilter","@id":"1"})"},
  };
  QLKorvaneStringConfiguration configuration(QLRuleModelNotation::typeRegistry());
  for (const Case& c : cases) {
    auto read = configuration.objectForNotationString(c.text);
    EXPECT_FALSE(read.has_value()) << c.name;
  }
}

}  // namespace
}  // namespace zanthe
