// A deterministic mutation loop over a small seed corpus that feeds objectForNotationString: every
// input must give a graph or a notation error, never a crash, a hang or a leak (the sanitizer
// build checks the last two kinds of fault as well).
#include <gtest/gtest.h>

#include <random>

#include "legacy/infrastructure/notation/QLKorvaneConfiguration.hpp"
#include "legacy/infrastructure/notation/tests/NotationTestModel.hpp"
#include "platform/Json.hpp"

namespace zanthe {
namespace {

using namespace notation_test;

constexpr std::uint32_t kSeed = 20260601;
constexpr int kIterations = 6000;

const std::vector<std::string>& seedCorpus() {
  static const std::vector<std::string> corpus = {
      R"({"@class":"QLRuleSet","@id":"1","name":"root","first":{"@class":"TestCircle","@id":"2",
          "label":"c","radius":2.5},"second":{"@ref":"TestCircle:2"},
          "values":{"@class":"NSMutableArray","@id":"3","items":[1,"two",2.5,true,null,
          {"@ref":"TestCircle:2"},[1,{"k":"v"}]]},
          "enabled":{"@class":"QLIndexPathSet","@id":"4","children":{"0":{"object":true},
          "2":{"children":{"1":{"object":true}}}}},
          "rules":{"@class":"QLIndexPathMap","@id":"5","object":{"@ref":"2"},
          "children":{"2":{"children":{"0":{"object":"rule"}}}}},
          "child":{"@class":"QLRuleSet","@id":"6","child":{"@ref":"QLRuleSet:1"}},
          "@platform":"ObjC"})",
      R"({"@platform":"Java","@class":"com.qlzanthe.sdk.ruleEngine.model.rule.RuleSet","@id":"a",
          "values":{"@class":"java.util.ArrayList","items":[{"@ref":"QLRuleSet:a"}]}})",
      R"({"@class":"TestNode","@id":"1","name":"n","count":3,"small":-2,"weight":0.5,
          "flag":false,"note":null,"next":{"@class":"TestNode","@id":"2","parent":{"@ref":"1"},
          "payload":{"x":[1,2,{"@ref":"TestNode:2"}]}},"payload":"p"})",
      R"([{"@ref":"Unknown:1"},{"@class":"NSDictionary","entries":{"a":1,"b":[]}}])",
      R"({"@class":"TestSchedule","@id":"1","start":{"@class":"NSDate","time":1.5},
          "window":{"@class":"_NSRange","location":2,"length":5},
          "position":{"@class":"QLCoordinate2D","latitude":47.3,"longitude":8.5},
          "icon":{"@class":"UIImage","data":"AAH/"},
          "path":{"@class":"NSIndexPath","indexes":[2,0]},
          "tags":{"@class":"NSSet","@id":"2","members":["a",{"@ref":"1"}]},
          "order":{"@class":"NSMutableOrderedSet","@id":"3","members":[3,1,3]}})",
  };
  return corpus;
}

// Tokens that steer mutations towards the notation's own structure.
const std::vector<std::string>& dictionary() {
  static const std::vector<std::string> tokens = {
      "{",
      "}",
      "[",
      "]",
      ",",
      ":",
      "\"",
      "null",
      "true",
      "-1",
      "0",
      "01",
      "2147483648",
      "1e309",
      "18446744073709551616",
      R"("@class")",
      R"("@ref")",
      R"("@id")",
      R"("@platform")",
      R"("children")",
      R"("object")",
      R"("items")",
      R"("entries")",
      R"("members")",
      R"("NSDate")",
      R"("_NSRange")",
      R"("indexes")",
      R"("QLRuleSet:1")",
      R"("TestCircle:2")",
      R"("TestShape")",
      R"("TestNode")",
      R"("Java")",
      R"("1")",
      "\\u0000",
      "\xff",
      "[[[[[[[[",
      "]]]]",
  };
  return tokens;
}

class Mutator {
 public:
  explicit Mutator(std::uint32_t seed) : random_(seed) {}

  std::string bytes(std::string text) {
    int steps = 1 + pick(4);
    for (int i = 0; i < steps; ++i) {
      std::size_t at = text.empty() ? 0 : pick(text.size());
      switch (pick(5)) {
        case 0:  // flip a byte
          if (!text.empty()) text[at] = static_cast<char>(text[at] ^ (1 << pick(8)));
          break;
        case 1:  // insert a token
          text.insert(at, token());
          break;
        case 2:  // delete a run
          text.erase(at, pick(16) + 1);
          break;
        case 3:  // duplicate a run
          text.insert(at, text.substr(at, pick(32) + 1));
          break;
        default:  // truncate
          text.resize(at);
          break;
      }
    }
    return text;
  }

  // Replaces a random part of a parsed notation with another part or a fresh fragment, which
  // keeps the text valid JSON and so reaches the graph adapter rather than the parser.
  std::string structure(json::Value value) {
    std::vector<json::Value*> nodes;
    collect(value, nodes);
    int steps = 1 + pick(3);
    for (int i = 0; i < steps && !nodes.empty(); ++i) {
      json::Value& target = *nodes[pick(nodes.size())];
      switch (pick(4)) {
        case 0:
          target = *nodes[pick(nodes.size())];
          break;
        case 1: {
          auto fragment = json::parse(token());
          target = fragment ? *fragment : json::Value(token());
          break;
        }
        case 2:
          target = json::Value::object({{"@ref", token()}});
          break;
        default:
          target = json::Value::array({target, target});
          break;
      }
      nodes.clear();
      collect(value, nodes);
    }
    return json::encodeText(value);
  }

  const std::string& seed() { return seedCorpus()[pick(seedCorpus().size())]; }

 private:
  std::size_t pick(std::size_t bound) {
    return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random_);
  }
  const std::string& token() { return dictionary()[pick(dictionary().size())]; }
  static void collect(json::Value& value, std::vector<json::Value*>& nodes) {
    nodes.push_back(&value);
    if (value.is_structured()) {
      for (auto& child : value) collect(child, nodes);
    }
  }

  std::mt19937 random_;
};

TEST(QLNotationFuzzTest, MutatedNotationNeverCrashes) {
  auto registry = makeRegistry();
  QLZantheJSONKorvaneConfiguration configuration(registry);
  for (const auto& seed : seedCorpus()) {
    auto graph = configuration.objectForNotationString(seed);
    ASSERT_TRUE(graph) << graph.error().localizedDescription;
    QLUnlinkObjectGraph(*graph, *registry);
  }
  Mutator mutator(kSeed);
  int read = 0;
  for (int i = 0; i < kIterations; ++i) {
    const std::string& seed = mutator.seed();
    std::string input =
        i % 2 == 0 ? mutator.bytes(seed) : mutator.structure(json::parse(seed).value());
    auto graph = configuration.objectForNotationString(input);
    if (graph) {
      ++read;
      // What was read writes again (or, when references reorder the walk so that it nests deeper
      // than the reader's limit, fails as a notation error).
      auto written = configuration.notationStringForObject(*graph);
      if (!written) {
        EXPECT_EQ(written.error().code, int(QLNotationErrorCode::tooDeep)) << input;
      }
      QLUnlinkObjectGraph(*graph, *registry);
    } else {
      EXPECT_EQ(graph.error().domain, kQLNotationErrorDomain) << input;
    }
  }
  // The loop must reach past the parser for some inputs, or it tests only the JSON reader.
  EXPECT_GT(read, 0);
}

}  // namespace
}  // namespace zanthe
