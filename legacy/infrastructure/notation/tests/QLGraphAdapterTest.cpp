/*
 * Checks the graph adapter, mostly through the configurations that wrap it, by writing object
 * graphs, reading them back and comparing identity as well as values. The fixture shares one
 * registry between its configuration and the cached configurations that some tests build. Graphs
 * that may contain strong cycles are handed to the fixture, which unlinks them after the test.
 * Later tests add a small managed-object cache to see how references are resolved, how known
 * objects are refreshed and who owns what once a graph is released.
 */
#include "legacy/infrastructure/notation/QLGraphAdapter.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "legacy/infrastructure/notation/QLClassMaps.hpp"
#include "legacy/infrastructure/notation/QLIndexPathCollectionTypeAdapter.hpp"
#include "legacy/infrastructure/notation/QLKorvaneConfiguration.hpp"
#include "legacy/infrastructure/notation/QLValueTypeAdapter.hpp"
#include "legacy/infrastructure/notation/tests/NotationTestModel.hpp"
#include "platform/Json.hpp"

namespace zanthe {
namespace {

using namespace notation_test;

class QLGraphAdapterTest : public ::testing::Test {
 protected:
  // Runs before the fixture's members are destroyed, so the registry that unlinking needs is still
  // there.
  void TearDown() override {
    for (const auto& graph : graphs_) QLUnlinkObjectGraph(graph, *registry);
  }
  // Graphs with strong cycles are unlinked at the end of the test so that they are freed.
  QLAny keep(QLAny graph) {
    // The stored copy makes the fixture an owner too, so objects reached through weak pointers
    // stay alive until the test ends.
    graphs_.push_back(graph);
    return graph;
  }
  json::Value notationOf(const QLAny& graph) {
    auto notation = configuration.notationForObject(graph);
    EXPECT_TRUE(notation) << notation.error().localizedDescription;
    // A failed write is recorded but does not stop the test, which goes on with a null JSON value.
    return notation.value_or(json::Value());
  }
  // On failure this records the error and returns nil, so callers check the cast result against
  // nullptr before using it.
  QLAny read(std::string_view text) {
    auto graph = configuration.objectForNotationString(text);
    EXPECT_TRUE(graph) << graph.error().localizedDescription;
    return keep(graph.value_or(QLAny{}));
  }

  // Declared before `configuration` because members are initialised in order and the configuration
  // is built from it.
  std::shared_ptr<const QLTypeRegistry> registry = makeRegistry();
  QLZantheJSONKorvaneConfiguration configuration{registry};

 private:
  std::vector<QLAny> graphs_;
};

// A rule set whose two shape properties and one list element are one shared circle, with a child
// rule set that points back at the root, a list of mixed values and both index-path collections.
std::shared_ptr<RuleSet> sharedAndCyclicGraph() {
  auto root = std::make_shared<RuleSet>();
  root->name = "root";
  auto shared = circle("shared", 2.5);
  root->first = shared;
  root->second = shared;
  auto inner = listOf(std::vector<QLAny>{std::string("nested")});
  // The positions matter to the test below: 0 to 3 hold an integer, a text, a double and a
  // boolean, 4 holds nil, 5 the shared circle, and 6 and 7 the same inner list.
  root->values =
      listOf(std::vector<QLAny>{std::int64_t{1}, std::string("two"), 2.5, true, QLAny{},
                                QLObjectPtr(shared), QLObjectPtr(inner), QLObjectPtr(inner)});
  root->enabled = std::make_shared<QLIndexPathSet>();
  root->enabled->addIndexPath({0});
  root->enabled->addIndexPath({2, 1});
  root->rules = std::make_shared<QLIndexPathMap>();
  root->rules->setObject(std::string("rule"), {2, 0});
  // The empty path addresses the root of the index tree, so the shared circle is also reached from
  // inside the map.
  root->rules->setObject(QLObjectPtr(shared), {});
  auto child = std::make_shared<RuleSet>();
  child->name = "child";
  // Root and child now own each other through strong pointers, so neither would be freed unless
  // the caller passes the graph to `keep`.
  child->child = root;
  root->child = child;
  return root;
}

TEST_F(QLGraphAdapterTest, SharedObjectsAndCyclesSurviveEveryForm) {
  auto original = sharedAndCyclicGraph();
  const QLAny graph = keep(QLObjectPtr(original));
  // Taken once from the original, as the yardstick for the copy that each form produces.
  const json::Value expected = notationOf(graph);

  // Each entry writes the graph in one form and reads it back, handing on the error of whichever
  // step failed, so one set of checks serves all three.
  struct Form {
    const char* name;
    std::function<std::expected<QLAny, Error>(QLZantheJSONKorvaneConfiguration&, const QLAny&)>
        roundTrip;
  } forms[] = {
      {"notation",
       [](auto& c, const QLAny& g) -> std::expected<QLAny, Error> {
         auto n = c.notationForObject(g);
         if (!n) return std::unexpected(n.error());
         return c.objectForNotation(*n);
       }},
      {"string",
       [](auto& c, const QLAny& g) -> std::expected<QLAny, Error> {
         auto s = c.notationStringForObject(g);
         if (!s) return std::unexpected(s.error());
         return c.objectForNotationString(*s);
       }},
      {"data",
       [](auto& c, const QLAny& g) -> std::expected<QLAny, Error> {
         auto d = c.dataForObject(g);
         if (!d) return std::unexpected(d.error());
         return c.objectFromData(*d);
       }},
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form.name);
    auto copy = form.roundTrip(configuration, graph);
    ASSERT_TRUE(copy) << copy.error().localizedDescription;
    // The copy has the same strong cycle as the original and has to be unlinked as well.
    keep(*copy);
    auto root = as<RuleSet>(*copy);
    ASSERT_NE(root, nullptr);
    // Guards the checks that follow: if reading returned the original object, they would pass
    // without proving anything.
    ASSERT_NE(root, original);
    // The same graph gives the same notation, identifiers included.
    EXPECT_EQ(notationOf(*copy), expected);
    // Sharing kept: one circle behind both properties and the list element.
    ASSERT_NE(root->first, nullptr);
    EXPECT_EQ(root->first, root->second);
    EXPECT_EQ(objectOf(anyItems(*root->values).at(5)), root->first);
    // The inner list was put in twice, so sharing must hold for collections and not just for model
    // objects.
    EXPECT_EQ(objectOf(anyItems(*root->values).at(6)), objectOf(anyItems(*root->values).at(7)));
    EXPECT_EQ(objectOf(*root->rules->objectForIndexPath({})), root->first);
    // The cycle kept.
    ASSERT_NE(root->child, nullptr);
    EXPECT_EQ(root->child->child, root);
    // Mixed values keep their kinds.
    const auto& items = anyItems(*root->values);
    // QLAny compares the kind before the value, so an integer 1 that came back as the double 1.0
    // would fail.
    EXPECT_EQ(items[0], QLAny{std::int64_t{1}});
    EXPECT_EQ(items[1], QLAny{std::string("two")});
    EXPECT_EQ(items[2], QLAny{2.5});
    EXPECT_EQ(items[3], QLAny{true});
    // Nil sits in the list as the QLNull placeholder, and `anyItems` turns it back into nil.
    EXPECT_TRUE(isNil(items[4]));
    EXPECT_EQ(root->enabled->paths, original->enabled->paths);
    EXPECT_EQ(*root->rules->objectForIndexPath({2, 0}), QLAny{std::string("rule")});
  }
}

TEST_F(QLGraphAdapterTest, EveryPropertyKindRoundTrips) {
  auto a = std::make_shared<Node>();
  a->name = "a";
  // Too large for 32 bits, so any narrowing on the way would change it.
  a->count = -7'000'000'000;
  a->small = -3;
  // 0.1 has no exact binary form, so the exact comparison below holds only if the text carries
  // enough digits.
  a->weight = 0.1;
  a->flag = true;
  a->note = "note";
  a->payload = std::string("text payload");
  auto b = std::make_shared<Node>();
  b->name = "b";
  b->parent = a;  // weak: no strong cycle
  b->weight = 25;
  // The payload has no declared scalar type, so its kind has to be recovered from the JSON number
  // itself.
  b->payload = 3.0;
  a->next = b;

  auto text = configuration.notationStringForObject(QLObjectPtr(a));
  ASSERT_TRUE(text);
  auto copy = as<Node>(read(*text));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name, "a");
  EXPECT_EQ(copy->count, -7'000'000'000);
  EXPECT_EQ(copy->small, -3);
  EXPECT_EQ(copy->weight, 0.1);
  EXPECT_TRUE(copy->flag);
  EXPECT_EQ(copy->note, "note");
  EXPECT_EQ(copy->payload, QLAny{std::string("text payload")});
  ASSERT_NE(copy->next, nullptr);
  // The parent is met again inside its own child, so it has to resolve to the node that encloses
  // it. The weak pointer locks because `copy` still owns that node.
  EXPECT_EQ(copy->next->parent.lock(), copy);
  EXPECT_EQ(copy->next->weight, 25.0);
  EXPECT_EQ(copy->next->payload, QLAny{3.0});  // an integral double stays a double
  EXPECT_EQ(copy->next->note, std::nullopt);
}

// A class that keeps its shapes inline and hands out a new object for each on every read.
struct InlineShapes : QLObject {
  double first = 0;
  double second = 0;
};

TEST(QLGraphAdapterWritingTest, ObjectsMadeForWritingAreNotMistakenForEachOther) {
  auto b = QLTypeRegistry::builder();
  b.addAbstractClass<Shape>("TestShape").property("label", &Shape::label);
  b.addClass<Circle, Shape>("TestCircle").property("radius", &Circle::radius);
  // Builds a getter and setter pair for one double. The getter wraps the number in a new circle at
  // each call, and the setter keeps just the radius, storing 0 for a null circle.
  const auto inlineCircle = [](double InlineShapes::*member) {
    return std::pair{[member](const InlineShapes& s) { return circle("", s.*member); },
                     [member](InlineShapes& s, std::shared_ptr<Circle> c) {
                       s.*member = c != nullptr ? c->radius : 0;
                     }};
  };
  auto [getFirst, setFirst] = inlineCircle(&InlineShapes::first);
  auto [getSecond, setSecond] = inlineCircle(&InlineShapes::second);
  b.addClass<InlineShapes>("TestInlineShapes")
      .property("first", getFirst, setFirst)
      .property("second", getSecond, setSecond);
  QLKorvaneStringConfiguration configuration(b.build());

  auto shapes = std::make_shared<InlineShapes>();
  shapes->first = 1;
  shapes->second = 2;
  // The first circle is gone before the second is made, which may take its address; each is still
  // written in full rather than as a reference to the other.
  auto text = configuration.notationStringForObject(QLObjectPtr(shapes));
  ASSERT_TRUE(text) << text.error().localizedDescription;
  EXPECT_EQ(text->find("@ref"), std::string::npos) << *text;
  auto copy = configuration.objectForNotationString(*text);
  ASSERT_TRUE(copy) << copy.error().localizedDescription;
  auto read = as<InlineShapes>(*copy);
  ASSERT_NE(read, nullptr);
  // The radii differ on purpose: if the second circle had been taken for the first, both would
  // read back as 1.
  EXPECT_EQ(read->first, 1);
  EXPECT_EQ(read->second, 2);
}

TEST_F(QLGraphAdapterTest, OneEntryPerPropertyAndReferencesForObjectsMetAgain) {
  auto node = std::make_shared<Node>();
  node->name = "n";
  auto notation = notationOf(QLObjectPtr(node));
  // Unset properties are written as null rather than left out, and the platform marker stands on
  // the root object.
  EXPECT_EQ(notation, json::parse(R"({"@class":"TestNode","@id":"1","name":"n","count":0,
      "small":0,"weight":0.0,"flag":false,"note":null,"next":null,"parent":null,"payload":null,
      "@platform":"ObjC"})")
                          .value());

  auto shared = circle("s", 1);
  auto root = std::make_shared<RuleSet>();
  root->first = shared;
  root->second = shared;
  notation = notationOf(QLObjectPtr(root));
  EXPECT_EQ(notation["first"]["@class"], "TestCircle");
  // The root took identifier 1, so the first object met below it gets 2.
  EXPECT_EQ(notation["first"]["@id"], "2");
  // A second meeting is written as class name, colon and identifier, with none of the object's
  // properties.
  EXPECT_EQ(notation["second"], json::parse(R"({"@ref":"TestCircle:2"})").value());
}

TEST_F(QLGraphAdapterTest, IndexPathTrees) {
  // Each index in a path is one level of "children". For {2, 0} the node "2" has no "object"
  // because no path ends there, while the empty path puts its object on the outermost node.
  struct Case {
    std::vector<QLIndexPath> paths;
    const char* tree;  // the notation without "@class" and "@id"
  } cases[] = {
      {{{2, 0}}, R"({"children":{"2":{"children":{"0":{"object":"x"}}}}})"},
      {{{2, 0}, {2, 1}},
       R"({"children":{"2":{"children":{"0":{"object":"x"},"1":{"object":"x"}}}}})"},
      {{{}}, R"({"object":"x"})"},
      {{{}, {0}}, R"({"object":"x","children":{"0":{"object":"x"}}})"},
  };
  for (const auto& c : cases) {
    auto map = std::make_shared<QLIndexPathMap>();
    auto set = std::make_shared<QLIndexPathSet>();
    for (const auto& path : c.paths) {
      // The map stores the text "x" at each path so that its tree has known contents. The set gets
      // the same paths, and its tree is checked by reading it back.
      map->setObject(std::string("x"), path);
      set->addIndexPath(path);
    }
    auto notation = notationOf(QLObjectPtr(map));
    // These keys belong to any root object, so they are dropped to compare the bare tree with the
    // expected text.
    for (const char* key : {"@class", "@id", "@platform"}) notation.erase(key);
    EXPECT_EQ(notation, json::parse(c.tree).value()) << c.tree;

    // Written afresh, because the notation above has lost the class name that reading needs.
    auto copy = as<QLIndexPathMap>(read(json::encodeText(notationOf(QLObjectPtr(map)))));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->objects, map->objects) << c.tree;
    auto setCopy = as<QLIndexPathSet>(read(json::encodeText(notationOf(QLObjectPtr(set)))));
    ASSERT_NE(setCopy, nullptr);
    EXPECT_EQ(setCopy->paths, set->paths) << c.tree;
  }
}

TEST_F(QLGraphAdapterTest, IndexKeysMustBePlainIndexes) {
  // The largest index allowed is 2147483647, which is 2^31 - 1. 4294967296 is 2^32 and would wrap
  // to 0 in 32 bits, and "01" would be a second spelling of index 1.
  struct Case {
    const char* key;
    std::optional<std::uint32_t> index;
  } cases[] = {
      {"0", 0u},          {"17", 17u}, {"2147483647", 2147483647u},
      {"2147483648", {}}, {"-1", {}},  {"+1", {}},
      {"01", {}},         {"", {}},    {"x", {}},
      {"1x", {}},         {" 1", {}},  {"4294967296", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QLIndexPathCollectionTypeAdapter::indexForKey(c.key), c.index) << c.key;
    // For the key 17 this gives {"@class":"QLIndexPathSet","children":{"17":{"object":true}}}, so
    // the key is also tested through a whole read.
    std::string text = std::string(R"({"@class":"QLIndexPathSet","children":{")") + c.key +
                       R"(":{"object":true}}})";
    // Read directly and not through the fixture's `read`, which would record the expected failures
    // as test failures.
    auto read = configuration.objectForNotationString(text);
    EXPECT_EQ(read.has_value(), c.index.has_value()) << c.key;
    if (!read) {
      EXPECT_EQ(read.error().code, int(QLNotationErrorCode::invalidIndexPath)) << c.key;
    }
  }
  auto tooLarge = std::make_shared<QLIndexPathSet>();
  // 1u << 31 is 2147483648, one past the limit. Writing refuses it too, so no notation is produced
  // that reading would reject.
  tooLarge->addIndexPath({1u << 31});
  auto written = configuration.notationForObject(QLObjectPtr(tooLarge));
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().code, int(QLNotationErrorCode::invalidIndexPath));
}

TEST_F(QLGraphAdapterTest, ReadsPeerNamesForwardReferencesAndPlainCollections) {
  const std::string app(kQLPeerApplicationPackagePrefix);
  // "first" names circle c before "second" defines it, so the reference can be settled only once
  // the later object has been read. The nested list and map carry no class name and are recognised
  // by their JSON shape alone.
  auto root = as<RuleSet>(read(R"({"@platform":"Java","@class":")" + app +
                               R"(.ruleEngine.model.rule.RuleSet","@id":"1",
      "first":{"@ref":"TestCircle:c"},
      "second":{"@platform":"ObjC","@class":"TestCircle","@id":"c","radius":3,"label":"l"},
      "values":{"@class":"java.util.ArrayList","@id":"2","items":[1,[2,{"k":"v"}],{"@ref":"c"}]},
      "child":{"@ref":"Unknown:9"}})"));
  ASSERT_NE(root, nullptr);
  ASSERT_NE(root->first, nullptr);
  EXPECT_EQ(root->first, root->second);
  EXPECT_EQ(std::dynamic_pointer_cast<Circle>(root->first)->radius, 3.0);
  ASSERT_NE(root->values, nullptr);
  ASSERT_EQ(anyItems(*root->values).size(), 3u);
  auto plain = as<QLArray>(anyItems(*root->values)[1]);
  ASSERT_NE(plain, nullptr);
  auto dictionary = as<QLDictionary>(anyItems(*plain).at(1));
  ASSERT_NE(dictionary, nullptr);
  EXPECT_EQ(anyEntry(*dictionary, "k"), QLAny{std::string("v")});
  EXPECT_EQ(objectOf(anyItems(*root->values)[2]), root->first);  // a bare identifier
  EXPECT_EQ(root->child, nullptr);  // a reference to a class this side does not know
}

TEST_F(QLGraphAdapterTest, ChildAdaptersAreChosenByRankingAndReportedWhenMissing) {
  auto& graph = configuration.graphAdapter();
  // Taken from the fixture's registry, the same one the configuration's adapters were built with.
  const auto* circleType = &registry->classNamed("TestCircle")->descriptor();
  EXPECT_EQ(graph.rankingToAdaptType(circleType), 2);  // two steps below the root
  EXPECT_EQ(graph.rankingToAdaptType(&registry->arrayClass().descriptor()), 0);
  EXPECT_EQ(graph.rankingToAdaptType(&QLStructTypeDescriptor::named("_NSRange")), 0);
  EXPECT_EQ(graph.rankingToAdaptType(&QLStructTypeDescriptor::named("TestUnknownStruct")), -1);

  QLGraphAdapter valuesOnly(registry, nullptr, std::make_shared<QLGraphReferenceEncoder>());
  // With the value adapter as the sole child, no adapter accepts a class such as TestNode, while a
  // bare integer still gets through.
  valuesOnly.addChildTypeAdapter(std::make_unique<QLValueTypeAdapter>(registry));
  auto written = valuesOnly.notationForObject(QLObjectPtr(std::make_shared<Node>()));
  ASSERT_FALSE(written);
  // The message names the type that found no adapter, which is what someone who forgot to register
  // one needs to see.
  EXPECT_EQ(written.error().localizedDescription,
            "No QLPTypeAdapter was registered to handle: <QLClassTypeDescriptor: TestNode>");
  EXPECT_EQ(valuesOnly.notationForObject(QLAny{std::int64_t{4}}), json::Value(4));
}

// Objects kept outside the notation, found by class and identifier.
class FixedCache : public QLPManagedObjectCache {
 public:
  // Both objects exist before this body runs, because their default initialisers come first even
  // though they are declared further down.
  FixedCache() {
    beacon->setID("b1");
    beacon->name = "cached";
    beacon->shape = circle("kept", 1);
  }
  // Hands out the same pointers at each call, so tests can check identity. Any other class or
  // identifier is a miss, reported as nullptr.
  QLObjectPtr objectForClass(const QLRuntimeClass& cls, std::string_view identifier) override {
    if (cls.name() == "TestCircle" && identifier == "m7") return cached;
    if (cls.name() == "TestBeacon" && identifier == "b1") return beacon;
    return nullptr;
  }
  std::shared_ptr<Circle> cached = circle("cached", 7);
  std::shared_ptr<Beacon> beacon = std::make_shared<Beacon>();
};

TEST_F(QLGraphAdapterTest, ReferencesTheNotationLacksResolveThroughTheManagedObjectCache) {
  auto cache = std::make_shared<FixedCache>();
  QLZantheJSONKorvaneConfiguration cached(registry, cache);
  auto root = cached.objectForNotationString(
      R"({"@class":"QLRuleSet","first":{"@ref":"TestCircle:m7"},"second":{"@ref":"TestCircle:m7"}})");
  ASSERT_TRUE(root) << root.error().localizedDescription;
  // Both references must give the cache's own circle, not a copy of it.
  EXPECT_EQ(as<RuleSet>(*root)->first, cache->cached);
  EXPECT_EQ(as<RuleSet>(*root)->second, cache->cached);

  // Three ways to miss: an identifier the cache lacks, a reference without a class, and a
  // configuration that was given no cache. Each is an error, unlike a reference to an unknown
  // class, which an earlier test sees read as null.
  struct Miss {
    QLKorvaneStringConfiguration* configuration;
    const char* text;
  } misses[] = {
      {&cached, R"({"@class":"QLRuleSet","first":{"@ref":"TestCircle:m8"}})"},
      {&cached, R"({"@class":"QLRuleSet","first":{"@ref":"m7"}})"},  // no class to ask for
      {&configuration, R"({"@class":"QLRuleSet","first":{"@ref":"TestCircle:m7"}})"},
  };
  for (const auto& miss : misses) {
    auto read = miss.configuration->objectForNotationString(miss.text);
    ASSERT_FALSE(read) << miss.text;
    EXPECT_EQ(read.error().code, int(QLNotationErrorCode::unresolvedReference)) << miss.text;
  }
}

TEST_F(QLGraphAdapterTest, ManagedObjectsTheCacheKnowsAreRefreshedInPlace) {
  auto cache = std::make_shared<FixedCache>();
  QLZantheJSONKorvaneConfiguration cached(registry, cache);
  // "@id" is a label within this notation, while "ID" is the identifier the cache knows the object
  // by. Here they are 1 and b1.
  auto known = cached.objectForNotationString(
      R"({"@class":"TestBeacon","@id":"1","ID":"b1","creationTime":5,"name":"fresh"})");
  ASSERT_TRUE(known) << known.error().localizedDescription;
  EXPECT_EQ(as<Beacon>(*known), cache->beacon);
  EXPECT_EQ(cache->beacon->name, "fresh");
  EXPECT_EQ(cache->beacon->creationTime()->unixTime(), 5);
  EXPECT_NE(cache->beacon->shape, nullptr);  // a key the notation lacks keeps its value

  auto unknown = cached.objectForNotationString(R"({"@class":"TestBeacon","@id":"1","ID":"b2"})");
  ASSERT_TRUE(unknown);
  // The cache has no b2, so a new beacon is made and the cached one is left alone.
  EXPECT_NE(as<Beacon>(*unknown), cache->beacon);
  EXPECT_EQ(as<Beacon>(*unknown)->ID(), "b2");

  // A failed read leaves the cached object as it was, although it had filled some properties
  // before it failed.
  const auto shape = cache->beacon->shape;
  // The beacon comes first and is complete, shape included. The failure arises from the second
  // element, whose circle is neither in the notation nor in the cache.
  auto failed = cached.objectForNotationString(
      R"([{"@class":"TestBeacon","@id":"1","ID":"b1","name":"rejected","creationTime":9,
          "shape":{"@class":"TestCircle","@id":"2","radius":4}},{"@ref":"TestCircle:none"}])");
  ASSERT_FALSE(failed);
  EXPECT_EQ(cache->beacon->name, "fresh");
  EXPECT_EQ(cache->beacon->creationTime()->unixTime(), 5);
  // Compares pointers: the circle of radius 4 from the rejected notation must not have stayed in
  // place.
  EXPECT_EQ(cache->beacon->shape, shape);

  // Written back, it carries the managed object's properties with its own.
  auto notation = cached.notationForObject(QLObjectPtr(cache->beacon));
  ASSERT_TRUE(notation);
  EXPECT_EQ((*notation)["ID"], "b1");
  EXPECT_EQ((*notation)["name"], "fresh");
}

TEST_F(QLGraphAdapterTest, KeysBeginningWithAtAreContentUnlessTheNotationReservesThem) {
  auto entries = std::make_shared<QLDictionary>();
  // Both keys start with the sign that marks the notation's own keys, yet neither is one of the
  // reserved names.
  entries->set("@tags", listOf({std::string("a"), std::string("b")}));
  entries->set("@", QLString::make("at"));
  auto copy = as<QLDictionary>(read(json::encodeText(notationOf(QLObjectPtr(entries)))));
  ASSERT_NE(copy, nullptr);
  auto tags = as<QLArray>(anyEntry(*copy, "@tags"));
  ASSERT_NE(tags, nullptr);
  EXPECT_EQ(anyItems(*tags), (std::vector<QLAny>{std::string("a"), std::string("b")}));
  EXPECT_EQ(anyEntry(*copy, "@"), QLAny{std::string("at")});
  // The same in a plain map, as a peer may send it.
  auto plain = as<QLDictionary>(read(R"({"@tags":{"@class":"NSMutableArray","items":["a"]}})"));
  ASSERT_NE(plain, nullptr);
  EXPECT_NE(as<QLArray>(anyEntry(*plain, "@tags")), nullptr);

  // Under a reserved key a value would read back as something else: refused both ways.
  for (const char* key : {"@class", "@id", "@ref", "@platform"}) {
    // A new dictionary for each key, so that each refusal is due to that key alone.
    auto reserved = std::make_shared<QLDictionary>();
    reserved->set(key, QLString::make("v"));
    auto written = configuration.notationForObject(QLObjectPtr(reserved));
    ASSERT_FALSE(written) << key;
    EXPECT_EQ(written.error().code, int(QLNotationErrorCode::invalidNotation)) << key;
    // The key stands inside "entries" of an object that has its own class name, so it is refused
    // even where it could not be confused with the outer object's keys.
    auto read = configuration.objectForNotationString(
        std::string(R"({"@class":"NSMutableDictionary","entries":{")") + key + R"(":"v"}})");
    EXPECT_FALSE(read) << key;
  }
}

TEST_F(QLGraphAdapterTest, ACyclicGraphIsUnlinkedWhenTheLastPointerToItsRootGoes) {
  auto cache = std::make_shared<FixedCache>();
  QLZantheJSONKorvaneConfiguration cached(registry, cache);
  // Two cycles: rule sets 1 and 2 point at each other, and list 3 contains itself. The list also
  // holds the cache's beacon, which unlinking must not empty.
  const char* text = R"({"@class":"QLRuleSet","@id":"1",
      "child":{"@class":"QLRuleSet","@id":"2","child":{"@ref":"1"}},
      "values":{"@class":"NSMutableArray","@id":"3","items":[{"@ref":"TestBeacon:b1"},{"@ref":"3"}]}})";
  // Weak pointers watch the objects without keeping them alive.
  std::weak_ptr<RuleSet> root;
  std::weak_ptr<RuleSet> child;
  std::weak_ptr<QLArray> values;
  std::shared_ptr<RuleSet> part;  // kept through the root
  {
    // Not read through the fixture, whose stored copy would keep the root alive past the end of
    // this block.
    auto graph = cached.objectForNotationString(text);
    ASSERT_TRUE(graph) << graph.error().localizedDescription;
    auto set = as<RuleSet>(*graph);
    ASSERT_NE(set, nullptr);
    root = set;
    child = set->child;
    values = set->values;
    // The aliasing constructor gives a pointer to the child that shares ownership with `set`, so
    // holding this part holds the whole graph.
    part = std::shared_ptr<RuleSet>(set, set->child.get());
  }
  EXPECT_FALSE(root.expired());
  // `graph` and `set` are gone by now, yet the link back to the root is intact because `part`
  // still counts as an owner.
  EXPECT_EQ(part->child, root.lock());
  part.reset();
  // Dropping `part` releases the last outside owner. The cycle alone would have kept all three
  // objects alive, so their expiry shows that the graph was unlinked.
  EXPECT_TRUE(root.expired());
  EXPECT_TRUE(child.expired());
  EXPECT_TRUE(values.expired());
  // The cached object the graph referred to is the cache's and keeps what it holds.
  EXPECT_NE(cache->beacon->shape, nullptr);

  // A graph without a cycle is freed as usual, and is not emptied while a part of it lives on.
  auto acyclic = configuration.objectForNotationString(
      R"({"@class":"QLRuleSet","child":{"@class":"QLRuleSet","name":"inner"}})");
  ASSERT_TRUE(acyclic);
  // An ordinary copy of the child pointer, which owns the child but not the root, unlike `part`
  // above.
  auto inner = as<RuleSet>(*acyclic)->child;
  acyclic = QLAny{};
  // The root has been released by now, so a name that had been cleared would show that the release
  // emptied a part still in use.
  EXPECT_EQ(inner->name, "inner");
}

}  // namespace
}  // namespace zanthe
