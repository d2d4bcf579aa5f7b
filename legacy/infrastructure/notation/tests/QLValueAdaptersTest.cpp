// The value adapters (dates, images, structs, index paths), the set adapters, class substitution,
// the notation structure factory and the graph-adaptation observers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "legacy/infrastructure/notation/QLClassMaps.hpp"
#include "legacy/infrastructure/notation/QLCollectionTypeAdapter.hpp"
#include "legacy/infrastructure/notation/QLKorvaneConfiguration.hpp"
#include "legacy/infrastructure/notation/QLValueClassTypeAdapters.hpp"
#include "legacy/infrastructure/notation/tests/NotationTestModel.hpp"
#include "platform/Json.hpp"

namespace zanthe {
namespace {

using namespace notation_test;

// Whether two values read alike: scalars by value, value objects by their fields, sets by their
// members in order.
bool sameValue(const QLAny& a, const QLAny& b) {
  // A scalar gives a null object. If either side is a scalar, the comparison falls to QLAny's own
  // equality, which also settles a scalar against an object.
  auto x = objectOf(a);
  auto y = objectOf(b);
  if (x == nullptr || y == nullptr) return a == b;
  // The casts of b below are dereferenced without a check. That holds only because both objects
  // have the same dynamic type from here on.
  if (typeid(*x) != typeid(*y)) return false;
  if (auto d = as<QLDate>(a)) return d->value().unixTime() == as<QLDate>(b)->value().unixTime();
  if (auto i = as<QLImage>(a)) return i->data == as<QLImage>(b)->data;
  if (auto r = as<QLIndexRange>(a)) return *r == *as<QLIndexRange>(b);
  if (auto c = as<QLCoordinate2D>(a)) return *c == *as<QLCoordinate2D>(b);
  if (auto p = as<QLIndexPathValue>(a)) return p->indexes == as<QLIndexPathValue>(b)->indexes;
  // Members are compared pairwise by this same function, so dates inside a set are compared by
  // time. Order counts for unordered sets too, which means a round trip has to bring members back
  // in the order they were added.
  if (auto s = as<QLSetBase>(a)) {
    const auto other = anyMembers(*as<QLSetBase>(b));
    return std::ranges::equal(anyMembers(*s), other, sameValue);
  }
  // Objects of a class not handled above count as different, even when both sides are the same
  // object. A new value class needs its own branch before it can appear in the round-trip cases.
  return false;
}

// The parameter type turns a pointer to a derived class into a std::shared_ptr<QLObject> before it
// goes into the QLAny.
QLAny boxed(std::shared_ptr<QLObject> object) {
  return QLAny{std::move(object)};
}

// Fills the given set in place and returns the same pointer, typed as the base class. Callers that
// need the concrete set type have to cast it back.
std::shared_ptr<QLSetBase> setOf(std::shared_ptr<QLSetBase> set, std::vector<QLAny> members) {
  for (auto& member : members) set->add(QLElementFromAny(std::move(member)));
  return set;
}

// Gives each test its own registry and a configuration built on it. The registry is declared first
// because the configuration's initialiser uses it, and observers added to the configuration's
// graph adapter in one test cannot reach another.
class QLValueAdaptersTest : public ::testing::Test {
 protected:
  std::shared_ptr<const QLTypeRegistry> registry = makeRegistry();
  QLZantheJSONKorvaneConfiguration configuration{registry};
};

// Each value written as a list element (no declared type) has its own map and reads back equal.
TEST_F(QLValueAdaptersTest, ValuesRoundTripInUntypedPlaces) {
  struct Case {
    const char* what;
    QLAny value;
    const char* notation;  // without the "@id" of sets
  };
  // The image rows cover each length of base64 padding. The single byte 0xff is the bits 111111
  // and 11, the latter filled up to 110000, which are 63 and 48, or "/" and "w", followed by two
  // "=". The bytes 0 and 1 give 0, 0 and 4, or "AAE" with one "=".
  const Case cases[] = {
      {"date", boxed(dateAt(1'700'000'000.25)), R"({"@class":"NSDate","time":1700000000.25})"},
      {"date before 1970", boxed(dateAt(-86400.0)), R"({"@class":"NSDate","time":-86400.0})"},
      {"empty image", boxed(std::make_shared<QLImage>()), R"({"@class":"UIImage","data":""})"},
      {"image of one byte", boxed(std::make_shared<QLImage>(std::vector<std::uint8_t>{0xff})),
       R"({"@class":"UIImage","data":"/w=="})"},
      {"image of two bytes", boxed(std::make_shared<QLImage>(std::vector<std::uint8_t>{0, 1})),
       R"({"@class":"UIImage","data":"AAE="})"},
      {"image of four bytes",
       boxed(std::make_shared<QLImage>(std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'})),
       R"({"@class":"UIImage","data":"iVBORw=="})"},
      {"range", boxed(std::make_shared<QLIndexRange>(2, 5)),
       R"({"@class":"_NSRange","location":2,"length":5})"},
      {"range beyond 63 bits",
       boxed(std::make_shared<QLIndexRange>(std::numeric_limits<std::uint64_t>::max(), 0)),
       R"({"@class":"_NSRange","location":18446744073709551615,"length":0})"},
      {"coordinate", boxed(std::make_shared<QLCoordinate2D>(47.375, -8.5)),
       R"({"@class":"QLCoordinate2D","latitude":47.375,"longitude":-8.5})"},
      {"index path", boxed(std::make_shared<QLIndexPathValue>(QLIndexPath{2, 0, 2147483647})),
       R"({"@class":"NSIndexPath","indexes":[2,0,2147483647]})"},
      {"empty index path", boxed(std::make_shared<QLIndexPathValue>()),
       R"({"@class":"NSIndexPath","indexes":[]})"},
      {"set", boxed(setOf(std::make_shared<QLSet>(), {std::string("a"), std::int64_t{1}})),
       R"({"@class":"NSMutableSet","members":["a",1]})"},
      {"ordered set with a date",
       boxed(setOf(std::make_shared<QLOrderedSet>(),
                   {std::int64_t{3}, boxed(dateAt(1.5)), std::int64_t{1}})),
       R"({"@class":"NSMutableOrderedSet","members":[3,{"@class":"NSDate","time":1.5},1]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto list = listOf(std::vector<QLAny>{c.value});
    auto text = configuration.notationStringForObject(QLObjectPtr(list));
    ASSERT_TRUE(text) << text.error().localizedDescription;
    // The text is parsed again and only the list's single item is kept, so the comparison does not
    // depend on how the text is laid out or on the list's own keys.
    json::Value item = json::parse(*text).value()["items"][0];
    // Only the set rows have this key. Erasing it lets them be written in the table without the
    // identifier that the walk assigned, and does nothing to the other rows.
    item.erase("@id");
    EXPECT_EQ(item, json::parse(c.notation).value());
    auto read = configuration.objectForNotationString(*text);
    ASSERT_TRUE(read) << read.error().localizedDescription;
    auto copy = as<QLArray>(*read);
    // Stops the test here, since the lines below dereference copy.
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(anyItems(*copy).size(), 1u);
    EXPECT_TRUE(sameValue(anyItems(*copy)[0], c.value));
  }
}

TEST_F(QLValueAdaptersTest, TypedPropertiesAndStructsHeldByValueRoundTrip) {
  auto schedule = std::make_shared<Schedule>();
  schedule->start = dateAt(12.5);
  schedule->window = QLIndexRange(7, 3);
  schedule->position = QLCoordinate2D(-33.9, 151.2);
  schedule->icon = std::make_shared<QLImage>(std::vector<std::uint8_t>{1, 2, 3});
  schedule->path = std::make_shared<QLIndexPathValue>(QLIndexPath{1, 4});
  // One circle goes into both sets, so that the test can check that identity survives across two
  // different properties and not merely equal contents.
  auto shared = circle("shared", 1);
  // setOf returns a base pointer. The static cast is valid because the object was created as a
  // QLSet in this very call; the ordered set below relies on the same.
  schedule->tags = std::static_pointer_cast<QLSet>(
      setOf(std::make_shared<QLSet>(), {QLObjectPtr(shared), std::string("x")}));
  schedule->order = std::static_pointer_cast<QLOrderedSet>(
      setOf(std::make_shared<QLOrderedSet>(), {QLObjectPtr(shared), true}));
  schedule->entries = std::make_shared<QLDictionary>();
  schedule->entries->set("when", dateAt(3));

  // This test goes through the data form, while the test above uses strings.
  auto data = configuration.dataForObject(QLObjectPtr(schedule));
  ASSERT_TRUE(data) << data.error().localizedDescription;
  auto read = configuration.objectFromData(*data);
  ASSERT_TRUE(read) << read.error().localizedDescription;
  auto copy = as<Schedule>(*read);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->start->value().unixTime(), 12.5);
  EXPECT_EQ(copy->window, QLIndexRange(7, 3));
  EXPECT_EQ(copy->position, QLCoordinate2D(-33.9, 151.2));
  EXPECT_EQ(copy->icon->data, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(copy->path->indexes, (QLIndexPath{1, 4}));
  // The counts are asserted before members are taken by index below.
  ASSERT_EQ(copy->tags->count(), 2u);
  ASSERT_EQ(copy->order->count(), 2u);
  // The circle in both sets is still one object.
  EXPECT_NE(objectOf(anyMembers(*copy->tags)[0]), nullptr);
  // The null check just above gives this line its meaning: two members read as scalars would both
  // yield null and compare equal.
  EXPECT_EQ(objectOf(anyMembers(*copy->tags)[0]), objectOf(anyMembers(*copy->order)[0]));
  EXPECT_EQ(anyMembers(*copy->order)[1], QLAny{true});
  EXPECT_TRUE(sameValue(anyEntry(*copy->entries, "when"), boxed(dateAt(3))));

  // The struct properties are declared by their struct names.
  const QLRuntimeClass& cls = *registry->classNamed("TestSchedule");
  // Index 1 is the window and index 2 the position, following the order of TestSchedule's own
  // properties.
  EXPECT_EQ(cls.ownProperties()[1].type, &QLStructTypeDescriptor::named("_NSRange"));
  EXPECT_EQ(cls.ownProperties()[2].type, &QLStructTypeDescriptor::named("QLCoordinate2D"));
}

// A peer's names and the immutable names read into this side's classes.
TEST_F(QLValueAdaptersTest, PeerAndImmutableNamesReadIntoTheirClasses) {
  const std::string library(kQLPeerLibraryPackagePrefix);
  // The rows hold std::string and not const char* because some notations are joined with the
  // library prefix at run time, and a bare pointer into such a temporary would dangle.
  struct Case {
    std::string notation;
    std::string expectedClass;
  };
  // Rows marked with the Java platform use the peer's class names. The last four carry no platform
  // and use this side's immutable names, which lead to the mutable classes.
  const Case cases[] = {
      {R"({"@platform":"Java","@class":"java.lang.Date","time":5})", "NSDate"},
      {R"({"@platform":"Java","@class":"java.awt.Image","data":"AA=="})", "UIImage"},
      {R"({"@platform":"Java","@class":")" + library + R"(.lang.Range","location":1,"length":2})",
       "_NSRange"},
      {R"({"@platform":"Java","@class":")" + library + R"(.lang.IndexPath","indexes":[3]})",
       "NSIndexPath"},
      {R"({"@platform":"Java","@class":"java.util.HashSet","@id":"1","members":[1]})",
       "NSMutableSet"},
      {R"({"@platform":"Java","@class":"java.util.LinkedHashSet","@id":"1","members":[1]})",
       "NSMutableOrderedSet"},
      {R"({"@class":"NSSet","@id":"1","members":[1]})", "NSMutableSet"},
      {R"({"@class":"NSOrderedSet","@id":"1","members":[1]})", "NSMutableOrderedSet"},
      {R"({"@class":"NSArray","@id":"1","items":[1]})", "NSMutableArray"},
      {R"({"@class":"NSDictionary","@id":"1","entries":{"a":1}})", "NSMutableDictionary"},
  };
  for (const auto& c : cases) {
    auto read = configuration.objectForNotationString(c.notation);
    ASSERT_TRUE(read) << c.notation << ": " << read.error().localizedDescription;
    auto object = objectOf(*read);
    ASSERT_NE(object, nullptr) << c.notation;
    // Looks up the class from the object itself, so the row checks what was really created and not
    // the name given in the notation.
    EXPECT_EQ(registry->classOf(*object)->name(), c.expectedClass) << c.notation;
  }
}

TEST_F(QLValueAdaptersTest, SetsKeepEachMemberOnceAndOrderedSetsTheirOrder) {
  // Six members are given and four remain: 3, 1, the text "3" and the set itself. The second 3 and
  // the second reference are dropped, while the text "3" differs from the number. The reference to
  // "1" is met while the set's own members are being read, so the set must be known under its
  // identifier before they are.
  auto read = configuration.objectForNotationString(
      R"({"@class":"NSMutableOrderedSet","@id":"1","members":[3,1,3,"3",{"@ref":"1"},{"@ref":"1"}]})");
  ASSERT_TRUE(read) << read.error().localizedDescription;
  auto set = as<QLOrderedSet>(*read);
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->count(), 4u);
  EXPECT_EQ(anyMembers(*set)[0], QLAny{std::int64_t{3}});
  EXPECT_EQ(anyMembers(*set)[1], QLAny{std::int64_t{1}});
  EXPECT_EQ(anyMembers(*set)[2], QLAny{std::string("3")});
  EXPECT_EQ(objectOf(anyMembers(*set)[3]), set);  // the set holding itself, once
  // The set contains itself, a cycle that reference counting alone does not release. Unlinking
  // empties it, and the local pointer keeps the set alive long enough to count its members.
  QLUnlinkObjectGraph(*read, *registry);
  EXPECT_EQ(set->count(), 0u);
}

TEST_F(QLValueAdaptersTest, BadValueNotationFailsWithATypedError) {
  struct Case {
    const char* notation;
    QLNotationErrorCode code;
  };
  // Bad base64 appears as a wrong length ("abc"), too much padding, padding in the middle and a
  // space. The index 2147483648 is one more than the largest index that the round-trip test
  // accepts. A map in place of a list is a type mismatch for an index path but invalid notation
  // for a set. In the last row the date has an "@id", yet the reference to it stays unresolved.
  const Case cases[] = {
      {R"({"@class":"NSDate"})", QLNotationErrorCode::typeMismatch},
      {R"({"@class":"NSDate","time":"yesterday"})", QLNotationErrorCode::typeMismatch},
      {R"({"@class":"UIImage","data":"abc"})", QLNotationErrorCode::typeMismatch},
      {R"({"@class":"UIImage","data":"a==="})", QLNotationErrorCode::typeMismatch},
      {R"({"@class":"UIImage","data":"ab=c"})", QLNotationErrorCode::typeMismatch},
      {R"({"@class":"UIImage","data":"AA==AAAA"})", QLNotationErrorCode::typeMismatch},
      {R"({"@class":"UIImage","data":"A A="})", QLNotationErrorCode::typeMismatch},
      {R"({"@class":"UIImage","data":7})", QLNotationErrorCode::typeMismatch},
      {R"({"@class":"_NSRange","location":-1,"length":2})", QLNotationErrorCode::typeMismatch},
      {R"({"@class":"_NSRange","location":1.5,"length":2})", QLNotationErrorCode::typeMismatch},
      {R"({"@class":"_NSRange","location":1})", QLNotationErrorCode::typeMismatch},
      {R"({"@class":"QLCoordinate2D","latitude":1})", QLNotationErrorCode::typeMismatch},
      {R"({"@class":"NSIndexPath","indexes":[1,-1]})", QLNotationErrorCode::typeMismatch},
      {R"({"@class":"NSIndexPath","indexes":[2147483648]})", QLNotationErrorCode::typeMismatch},
      {R"({"@class":"NSIndexPath","indexes":["1"]})", QLNotationErrorCode::typeMismatch},
      {R"({"@class":"NSIndexPath","indexes":{"0":1}})", QLNotationErrorCode::typeMismatch},
      {R"({"@class":"NSSet","@id":"1","members":{"a":1}})", QLNotationErrorCode::invalidNotation},
      // A struct property given another class, and a date property given a text.
      {R"({"@class":"TestSchedule","@id":"1","window":{"@class":"NSDate","time":1}})",
       QLNotationErrorCode::typeMismatch},
      {R"({"@class":"TestSchedule","@id":"1","window":null})", QLNotationErrorCode::typeMismatch},
      {R"({"@class":"TestSchedule","@id":"1","start":"today"})", QLNotationErrorCode::typeMismatch},
      // Values are never referenced.
      {R"([{"@class":"NSDate","@id":"d","time":1},{"@ref":"NSDate:d"}])",
       QLNotationErrorCode::unresolvedReference},
  };
  for (const auto& c : cases) {
    auto read = configuration.objectForNotationString(c.notation);
    ASSERT_FALSE(read) << c.notation;
    // The domain is checked along with the code, because a bare number identifies an error only
    // within its domain.
    EXPECT_EQ(read.error().domain, kQLNotationErrorDomain) << c.notation;
    EXPECT_EQ(read.error().code, int(c.code))
        << c.notation << ": " << read.error().localizedDescription;
  }
}

// JSON has no form for a value that is not finite, nor this notation for an index beyond the
// signed 32-bit range: writing such a value fails instead of writing something else.
TEST_F(QLValueAdaptersTest, ValuesWithoutANotationFailToWrite) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  // Each row breaks one limit: the date is NaN or infinite, one coordinate is NaN beside a good
  // one, and the second index is one past 2147483647 while the first is valid. A single bad part
  // must therefore fail the whole value.
  const QLAny cases[] = {
      boxed(dateAt(nan)),
      boxed(dateAt(std::numeric_limits<double>::infinity())),
      boxed(std::make_shared<QLCoordinate2D>(0, nan)),
      boxed(std::make_shared<QLIndexPathValue>(QLIndexPath{1, 2147483648u})),
  };
  for (const auto& value : cases) {
    // The value sits inside a list, so its error also has to travel out through the list and fail
    // the whole write.
    auto list = listOf(std::vector<QLAny>{value});
    auto written = configuration.notationStringForObject(QLObjectPtr(list));
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().code, int(QLNotationErrorCode::typeMismatch));
  }
}

TEST_F(QLValueAdaptersTest, AdaptersRankOnlyTheirOwnTypes) {
  // The adapters are created directly from the registry, apart from the configuration, so each
  // one's ranking is tested alone.
  QLValueTypeAdapterC ranges(registry);
  QLValueTypeAdapterC2 coordinates(registry);
  QLValueTypeAdapterD paths(registry);
  EXPECT_EQ(ranges.structName(), "_NSRange");
  EXPECT_EQ(coordinates.structName(), "QLCoordinate2D");
  // A ranking of 0 accepts a type and -1 refuses it. The range adapter has to accept both
  // descriptors of its type, the struct's and that of the class which boxes it, because a value
  // may be described either way.
  EXPECT_EQ(ranges.rankingToAdaptType(&QLStructTypeDescriptor::named("_NSRange")), 0);
  EXPECT_EQ(ranges.rankingToAdaptType(&registry->classNamed("_NSRange")->descriptor()), 0);
  EXPECT_EQ(ranges.rankingToAdaptType(&QLStructTypeDescriptor::named("QLCoordinate2D")), -1);
  EXPECT_EQ(coordinates.rankingToAdaptType(&QLStructTypeDescriptor::named("QLCoordinate2D")), 0);
  EXPECT_EQ(paths.rankingToAdaptType(&registry->classNamed("NSDate")->descriptor()), -1);
  // Null stands for a place without a declared type, and this adapter does not claim it.
  EXPECT_EQ(paths.rankingToAdaptType(nullptr), -1);
  // Handed an object of another class, an adapter refuses it.
  auto wrong = ranges.notationForObject(boxed(dateAt(1)), nullptr);
  // The date went straight to the range adapter without any ranking, so the adapter has to check
  // the object's class for itself and return an error.
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().code, int(QLNotationErrorCode::typeMismatch));

  QLSubstitutingTypeAdapterB dictionaries(registry);
  QLValueTypeAdapterE sets(registry);
  // The wrapper class is the one used in place of the class named: the immutable names lead to the
  // registry's own mutable classes, compared here by address.
  EXPECT_EQ(&sets.wrapperClassForClass(*registry->classNamed("NSSet")),
            registry->classNamed("NSMutableSet"));
  EXPECT_EQ(&dictionaries.wrapperClassForClass(*registry->classNamed("NSDictionary")),
            &registry->dictionaryClass());
  EXPECT_EQ(sets.rankingToAdaptType(&registry->arrayClass().descriptor()), -1);
}

// Records what a graph adapter tells its observers.
class Recorder : public QLPGraphAdaptationObserver {
 public:
  // Walk events and object events go into one list, so a test can check how they interleave and
  // not only that they happened.
  void willBeginGraphAdaptation(QLGraphAdapter&) override { events.push_back("begin"); }
  void didFinishGraphAdaptation(QLGraphAdapter&) override { events.push_back("end"); }
  void willBeginAdaptingNotationObjectFromObject(const QLObject& object, QLGraphAdapter& graph,
                                                 QLPTypeAdapter&) override {
    events.push_back("write " + graph.registry().classOf(object)->name());
    // The referencing delegate is told first.
    auto* encoder = dynamic_cast<QLGraphReferenceEncoder*>(graph.referencingDelegate().get());
    // A depth of 0 marks a walk whose delegate is not this encoder. The root is recorded at depth
    // 1, so the two cannot be confused.
    depths.push_back(encoder != nullptr ? encoder->recursionDepth() : 0);
  }
  void didFinishAdaptingNotationObject(const json::Value& notation, const QLObject&,
                                       QLGraphAdapter&, QLPTypeAdapter&) override {
    // The "@id" is read as a string when the object is finished, so it must already be in the
    // notation by then.
    events.push_back("wrote " + notation["@id"].get<std::string>());
  }
  void willBeginAdaptingObjectFromNotationObject(const json::Value& notation, QLGraphAdapter&,
                                                 QLPTypeAdapter&) override {
    // Input read while this observer is attached needs a string "@id" on each object that is
    // reported.
    events.push_back("read " + notation["@id"].get<std::string>());
  }
  void didFinishAdaptingObject(const QLObject& object, const json::Value&, QLGraphAdapter& graph,
                               QLPTypeAdapter&) override {
    events.push_back("made " + graph.registry().classOf(object)->name());
  }
  std::vector<std::string> events;
  std::vector<std::uint64_t> depths;
};

TEST_F(QLValueAdaptersTest, ObserversAreToldOfWalksAndOfEachObject) {
  auto recorder = std::make_shared<Recorder>();
  // A reference to the configuration's own adapter, so an observer added here is told of the reads
  // and writes made through the configuration.
  auto& graph = configuration.graphAdapter();
  graph.addObserver(recorder);
  auto root = std::make_shared<RuleSet>();
  // The rule set becomes "1" and the list inside it "2". The 2 in the list is a plain number and
  // causes no event.
  root->values = listOf(std::vector<QLAny>{boxed(dateAt(1)), std::int64_t{2}});
  auto text = configuration.notationStringForObject(QLObjectPtr(root));
  ASSERT_TRUE(text);
  // The date is a value: it is not handed to a node adapter.
  EXPECT_EQ(recorder->events,
            (std::vector<std::string>{"begin", "write QLRuleSet", "write NSMutableArray", "wrote 2",
                                      "wrote 1", "end"}));
  // One depth per object written: the rule set at 1 and the list nested in it at 2.
  EXPECT_EQ(recorder->depths, (std::vector<std::uint64_t>{1, 2}));

  // The list is emptied before each phase, so every expectation below covers exactly one walk.
  recorder->events.clear();
  ASSERT_TRUE(configuration.objectForNotationString(*text));
  // Objects are announced from the outside in and finished from the inside out: the rule set
  // starts first but is made last, once its list exists.
  EXPECT_EQ(recorder->events,
            (std::vector<std::string>{"begin", "read 1", "read 2", "made NSMutableArray",
                                      "made QLRuleSet", "end"}));

  // A failed read still ends its walk, and the next walk counts its depth from the start.
  recorder->events.clear();
  // Nothing in this notation has the identifier 9, so the read fails after the rule set was
  // announced. There is then no "made" event, but "end" must still come.
  ASSERT_FALSE(configuration.objectForNotationString(
      R"({"@class":"QLRuleSet","@id":"1","first":{"@ref":"QLRuleSet:9"}})"));
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"begin", "read 1", "end"}));
  recorder->depths.clear();
  ASSERT_TRUE(configuration.notationStringForObject(QLObjectPtr(root)));
  // Had the failed read left its depth behind, these numbers would start higher than 1.
  EXPECT_EQ(recorder->depths, (std::vector<std::uint64_t>{1, 2}));

  // Removal goes by address. The test still owns the recorder, so it can check afterwards that
  // nothing more was recorded.
  graph.removeObserver(recorder.get());
  recorder->events.clear();
  ASSERT_TRUE(configuration.notationStringForObject(QLObjectPtr(root)));
  EXPECT_TRUE(recorder->events.empty());

  // A released observer is dropped, not called.
  auto released = std::make_shared<Recorder>();
  // The test gives up its pointer right after adding the observer. What it can then check is that
  // the next write still succeeds.
  graph.addObserver(released);
  released.reset();
  EXPECT_TRUE(configuration.notationStringForObject(QLObjectPtr(root)));
}

// Asks the graph adapter about the walk's graph from within the walk.
class GraphProbe : public QLPGraphAdaptationObserver {
 public:
  void willBeginAdaptingNotationObjectFromObject(const QLObject& object, QLGraphAdapter& graph,
                                                 QLPTypeAdapter&) override {
    // Called before the object's notation is made, so the object must already have its identifier
    // at this point.
    written.push_back(graph.createReferenceForObjectInGraph(object));
    // A new circle can never belong to the walk. The "or" keeps a single wrong answer until the
    // test looks at it.
    stranger = stranger || graph.isObjectInGraph(Circle());
  }
  void didFinishAdaptingObject(const QLObject& object, const json::Value& notation,
                               QLGraphAdapter& graph, QLPTypeAdapter&) override {
    // Builds the reference in the form of class name, colon and identifier, such as
    // "TestCircle:2", from the finished object and its notation.
    auto reference =
        graph.registry().classOf(object)->name() + ":" + notation["@id"].get<std::string>();
    // Compares addresses, since the graph has to return this very object and not an equal one. The
    // "and" makes one failure stick for the rest of the walk.
    found = found && graph.objectInGraphForReference(reference).get() == &object &&
            graph.isObjectInGraph(object);
    // An identifier of the walk cannot be given to a second object.
    taken = taken && !graph.setObjectInGraphForReference(std::make_shared<Circle>(), reference);
  }
  std::vector<std::string> written;
  // Each flag starts at the value the test expects, and a callback changes it only when an answer
  // is wrong.
  bool stranger = false;
  bool found = true;
  bool taken = true;
};

TEST_F(QLValueAdaptersTest, TheWalksGraphAnswersReferences) {
  auto probe = std::make_shared<GraphProbe>();
  auto& graph = configuration.graphAdapter();
  graph.addObserver(probe);
  auto root = std::make_shared<RuleSet>();
  root->first = circle("c", 1);
  // The same circle is held twice but must be written once. The probe therefore records two
  // references, not three, and the second use becomes a reference.
  root->second = root->first;
  auto text = configuration.notationStringForObject(QLObjectPtr(root));
  ASSERT_TRUE(text);
  EXPECT_EQ(probe->written, (std::vector<std::string>{"QLRuleSet:1", "TestCircle:2"}));
  EXPECT_FALSE(probe->stranger);
  ASSERT_TRUE(configuration.objectForNotationString(*text));
  EXPECT_TRUE(probe->found);
  EXPECT_TRUE(probe->taken);
  // Outside a walk the graph is empty.
  EXPECT_FALSE(graph.isObjectInGraph(*root));
  // The root is still alive here, so the empty answer comes from the walk's end and not from the
  // object being gone.
  EXPECT_EQ(graph.objectInGraphForReference("QLRuleSet:1"), nullptr);
  const auto* date = &registry->classNamed("NSDate")->descriptor();
  // The object's own type wins over the declared one. When there is no object type, as in the next
  // line, the declared type is used.
  EXPECT_EQ(graph.typeToEncodeForObjectType(date, &QLIdTypeDescriptor::shared()), date);
  EXPECT_EQ(graph.typeToEncodeForObjectType(nullptr, date), date);
}

// A configuration that changes only the structure factory: every map and list of the notation is
// made by it.
class CountingFactory : public QLPNotationStructureFactory {
 public:
  // Counts the call and returns an empty map, so the notation made from it should match that of
  // the standard factory.
  json::Value createMap() const override {
    ++maps;
    return json::Value::object();
  }
  json::Value createList() const override {
    ++lists;
    return json::Value::array();
  }
  // Mutable because the factory's methods are const and still have to count.
  mutable int maps = 0;
  mutable int lists = 0;
};

class CountingConfiguration : public QLKorvaneStringConfiguration {
 public:
  using QLKorvaneStringConfiguration::QLKorvaneStringConfiguration;
  std::shared_ptr<CountingFactory> factory = std::make_shared<CountingFactory>();

 protected:
  // Returns the member above, so it can only take effect once this class is constructed: a virtual
  // call made from a base constructor would not reach this override.
  std::shared_ptr<const QLPNotationStructureFactory> createNotationStructureFactory() override {
    return factory;
  }
};

TEST_F(QLValueAdaptersTest, TheConfigurationsStructureFactoryMakesTheNotation) {
  CountingConfiguration counting(registry);
  // Compares pointers, to show that the configuration uses this very factory and the counts below
  // belong to it.
  EXPECT_EQ(counting.notationStructureFactory(), counting.factory);
  EXPECT_EQ(configuration.notationStructureFactory()->createMap(), json::Value::object());
  // The window and position are left at their defaults. They are held by value and so are written
  // even when not set, which accounts for two of the maps counted below.
  auto schedule = std::make_shared<Schedule>();
  schedule->start = dateAt(1);
  schedule->path = std::make_shared<QLIndexPathValue>(QLIndexPath{1});
  // An empty set still needs a map for itself and a list for its members, so it adds one to each
  // count.
  schedule->tags = std::make_shared<QLSet>();
  auto notation = counting.notationForObject(QLObjectPtr(schedule));
  ASSERT_TRUE(notation);
  // The schedule, the date, the two structs and the index path, and the set; the set's members
  // and the path's indexes.
  EXPECT_EQ(counting.factory->maps, 6);
  EXPECT_EQ(counting.factory->lists, 2);
  // The standard configuration writes the same schedule, which shows that changing the factory
  // changes who makes the structures and not what is written.
  EXPECT_EQ(*notation, *configuration.notationForObject(QLObjectPtr(schedule)));
}

}  // namespace
}  // namespace zanthe
