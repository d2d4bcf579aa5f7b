#include <gtest/gtest.h>

#include "legacy/infrastructure/notation/QLClassMaps.hpp"
#include "legacy/infrastructure/notation/QLKorvaneConfiguration.hpp"
#include "legacy/infrastructure/notation/tests/NotationTestModel.hpp"
#include "platform/Json.hpp"

namespace zanthe {
namespace {

using namespace notation_test;

// A flat list of `count` arrays in which each holds a reference to the next, listed last first:
// the notation nests three levels, the graph `count` plus the list. Freeing the list frees the
// first array last, which then frees the whole chain from its head.
std::string referenceChain(std::size_t count) {
  std::string text = "[";
  for (std::size_t i = count; i >= 1; --i) {
    text += R"({"@class":"NSMutableArray","@id":")" + std::to_string(i) + R"(","items":[)";
    if (i < count) text += R"({"@ref":")" + std::to_string(i + 1) + R"("})";
    text += i > 1 ? "]}," : "]}";
  }
  return text + "]";
}

std::string nested(std::size_t depth, std::string_view open, std::string_view inner,
                   std::string_view close) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += open;
  text += inner;
  for (std::size_t i = 0; i < depth; ++i) text += close;
  return text;
}

class QLNotationErrorsTest : public ::testing::Test {
 protected:
  std::shared_ptr<const QLTypeRegistry> registry = makeRegistry();
  QLZantheJSONKorvaneConfiguration configuration{registry};
};

TEST_F(QLNotationErrorsTest, BadNotationFailsWithItsError) {
  const std::string app(kQLPeerApplicationPackagePrefix);
  using Code = QLNotationErrorCode;
  struct Case {
    const char* what;
    std::string text;
    Code code;
    std::string message;  // contained in the error text
  } cases[] = {
      {"unknown class", R"({"@class":"Bogus"})", Code::unknownClass,
       "No native class mapping found for ObjC/Bogus"},
      {"unknown peer class", R"({"@platform":"Java","@class":"x.Y"})", Code::unknownClass,
       "No native class mapping found for Java/x.Y"},
      {"mapped but not registered here",
       R"({"@platform":"Java","@class":")" + app + R"(.model.geo.Point"})", Code::unknownClass,
       "No native class mapping found for Java/" + app + ".model.geo.Point"},
      {"unknown platform", R"({"@platform":"Swift","@class":"QLRuleSet"})", Code::unknownClass,
       "No native class mapping found for Swift/QLRuleSet"},
      {"unknown class deep inside", R"([1,[2,{"a":{"@class":"Bogus"}}]])", Code::unknownClass,
       "ObjC/Bogus"},
      {"abstract class", R"({"@class":"TestShape"})", Code::invalidNotation, "TestShape"},
      {"reference to nowhere", R"({"@class":"QLRuleSet","first":{"@ref":"TestCircle:9"}})",
       Code::unresolvedReference, "TestCircle:9"},
      {"bare reference to nowhere", R"([{"@ref":"9"}])", Code::unresolvedReference, "\"9\""},
      {"reference to an object of another class",
       R"({"@class":"QLRuleSet","@id":"1","first":{"@ref":"TestCircle:1"}})",
       Code::unresolvedReference, "another class"},
      {"reference that is not text", R"([{"@ref":7}])", Code::invalidNotation, "@ref"},
      {"class name that is not text", R"({"@class":["QLRuleSet"]})", Code::invalidNotation,
       "@class"},
      {"identifier that is not text", R"({"@class":"QLRuleSet","@id":1})", Code::invalidNotation,
       "@id"},
      {"object and reference at once", R"({"@class":"QLRuleSet","@ref":"QLRuleSet:1"})",
       Code::invalidNotation, "either"},
      {"duplicate identifier",
       R"([{"@class":"TestCircle","@id":"1"},{"@class":"TestCircle","@id":"1"}])",
       Code::duplicateIdentifier, "\"1\""},
      {"text for a text property given a number", R"({"@class":"QLRuleSet","name":5})",
       Code::typeMismatch, "\"name\" of QLRuleSet"},
      {"shape property given a list", R"({"@class":"QLRuleSet","first":[1]})", Code::typeMismatch,
       "\"first\""},
      {"shape property given a rule set",
       R"({"@class":"QLRuleSet","@id":"1","first":{"@ref":"QLRuleSet:1"}})", Code::typeMismatch,
       "\"first\""},
      {"integer given a fraction", R"({"@class":"TestNode","count":1.5})", Code::typeMismatch,
       "\"count\""},
      {"integer given null", R"({"@class":"TestNode","count":null})", Code::typeMismatch,
       "\"count\""},
      {"integer beyond its width", R"({"@class":"TestNode","small":4294967296})",
       Code::typeMismatch, "\"small\""},
      {"integer beyond 64 bits", R"([18446744073709551615])", Code::typeMismatch, "64-bit"},
      {"items that are not a list", R"({"@class":"NSArray","items":{}})", Code::invalidNotation,
       "\"items\""},
      {"children that are not a map", R"({"@class":"QLIndexPathMap","children":[]})",
       Code::invalidNotation, "children"},
      {"truncated text", R"({"@class":"QLRuleSet","name":"ab)", Code::invalidJSON, "not JSON"},
      {"empty text", "", Code::invalidJSON, "not JSON"},
      {"not UTF-8", "[\"\xff\xfe\"]", Code::invalidJSON, "not JSON"},
      {"nesting of 100 000 lists", nested(100'000, "[", "", "]"), Code::invalidJSON, "not JSON"},
      {"lists deeper than the limit", nested(300, "[", "1", "]"), Code::tooDeep, "256"},
      {"objects deeper than the limit",
       nested(300, R"({"@class":"QLRuleSet","child":)", "null", "}"), Code::tooDeep, "256"},
      // Released link by link, such a chain would exhaust the stack.
      {"references chaining 200 000 objects", referenceChain(200'000), Code::tooDeep, "256"},
      {"references chaining one object more than the limit", referenceChain(256), Code::tooDeep,
       "256"},
  };
  for (const auto& c : cases) {
    auto graph = configuration.objectForNotationString(c.text);
    ASSERT_FALSE(graph) << c.what;
    EXPECT_EQ(graph.error().domain, kQLNotationErrorDomain) << c.what;
    EXPECT_EQ(graph.error().code, int(c.code))
        << c.what << ": " << graph.error().localizedDescription;
    EXPECT_NE(graph.error().localizedDescription.find(c.message), std::string::npos)
        << c.what << ": " << graph.error().localizedDescription;
  }
}

TEST_F(QLNotationErrorsTest, DepthIsBoundedAtTheLimitBothWays) {
  // 256 levels read; the list one deeper does not.
  EXPECT_TRUE(configuration.objectForNotationString(nested(255, "[", "1", "]")));
  EXPECT_FALSE(configuration.objectForNotationString(nested(256, "[", "1", "]")));

  // Objects nest to the limit as well: each of 250 rule sets holds the next.
  auto chain = configuration.objectForNotationString(
      nested(250, R"({"@class":"QLRuleSet","child":)", "null", "}"));
  ASSERT_TRUE(chain) << chain.error().localizedDescription;
  std::size_t length = 0;
  for (auto set = as<RuleSet>(*chain); set != nullptr; set = set->child) ++length;
  EXPECT_EQ(length, 250u);

  // The graph itself as well: a flat list holding a chain of 255 (256 objects with the list).
  auto flat = configuration.objectForNotationString(referenceChain(255));
  ASSERT_TRUE(flat) << flat.error().localizedDescription;
  EXPECT_EQ(QLMeasureObjectGraph(*flat, *registry).depth, 256u);

  // A notation built in memory is bounded the same way, without the parser's own limit.
  json::Value deep = 1;
  for (int i = 0; i < 5000; ++i) deep = json::Value::array({std::move(deep)});
  auto read = configuration.objectForNotation(deep);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().code, int(QLNotationErrorCode::tooDeep));

  // Writing a chain longer than the limit fails instead of exhausting the stack.
  auto head = std::make_shared<Node>();
  for (int i = 0; i < 5000; ++i) {
    auto node = std::make_shared<Node>();
    node->next = std::move(head);
    head = std::move(node);
  }
  auto written = configuration.notationStringForObject(QLObjectPtr(head));
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().code, int(QLNotationErrorCode::tooDeep));
  // Free the chain link by link: its destructors would nest 5000 deep otherwise.
  while (head != nullptr) head = std::exchange(head->next, nullptr);
}

// What the writer accepts the reader reads back: the writer refuses, as too deep, each graph one
// step beyond what the reader takes, whether the depth is in the notation or only in the graph.
TEST_F(QLNotationErrorsTest, TheWriterRefusesWhatTheReaderWouldRefuse) {
  const auto indexPath = [](std::uint32_t length) {
    auto set = std::make_shared<QLIndexPathSet>();
    set->addIndexPath(QLIndexPath(length, 1));
    return QLAny{QLObjectPtr(set)};
  };
  const auto lists = [](int count) {
    auto list = std::make_shared<QLArray>();
    for (int i = 1; i < count; ++i) list = std::make_shared<QLArray>(QLArray::Items{list});
    return QLAny{QLObjectPtr(list)};
  };
  // Nodes listed last first, each holding the next: every one is written in full at the top and
  // referenced from the one before, so the notation stays flat.
  const auto chainFromItsEnd = [](int count) {
    std::vector<std::shared_ptr<Node>> nodes(count);
    for (auto& node : nodes) node = std::make_shared<Node>();
    for (int i = 0; i + 1 < count; ++i) nodes[i]->next = nodes[i + 1];
    auto list = std::make_shared<QLArray>();
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) list->items().push_back(*it);
    return QLAny{QLObjectPtr(list)};
  };
  struct Case {
    const char* what;
    QLAny graph;
    bool writes;
  } cases[] = {
      {"index path of 127", indexPath(127), true},
      {"index path of 128", indexPath(128), false},
      {"lists nested 128 deep", lists(128), true},
      {"lists nested 129 deep", lists(129), false},
      {"chain of 255 in a flat notation", chainFromItsEnd(255), true},
      {"chain of 256 in a flat notation", chainFromItsEnd(256), false},
  };
  for (const auto& c : cases) {
    auto written = configuration.notationStringForObject(c.graph);
    ASSERT_EQ(written.has_value(), c.writes) << c.what;
    if (!written) {
      EXPECT_EQ(written.error().code, int(QLNotationErrorCode::tooDeep)) << c.what;
      continue;
    }
    auto read = configuration.objectForNotationString(*written);
    EXPECT_TRUE(read) << c.what << ": " << read.error().localizedDescription;
  }
}

// A read that fails after it has tied a cycle leaves no objects behind (checked by the leak
// checker of the sanitizer build) and the configuration reads the next notation normally.
TEST_F(QLNotationErrorsTest, AFailedReadReleasesWhatItBuilt) {
  auto failed = configuration.objectForNotationString(
      R"([{"@class":"QLRuleSet","@id":"1","child":{"@ref":"QLRuleSet:1"}},
          {"@class":"TestCircle","radius":"wide"}])");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().code, int(QLNotationErrorCode::typeMismatch));

  auto ok = configuration.objectForNotationString(
      R"({"@class":"QLRuleSet","@id":"1","child":{"@ref":"QLRuleSet:1"}})");
  ASSERT_TRUE(ok) << ok.error().localizedDescription;
  auto root = as<RuleSet>(*ok);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->child, root);
  QLUnlinkObjectGraph(*ok, *registry);
  EXPECT_EQ(root->child, nullptr);
}

}  // namespace
}  // namespace zanthe
