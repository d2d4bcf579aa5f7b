/*
 * Checks reference strings, class step counts, type descriptors, property tables and property
 * setters against a type registry. The fixture builds a new registry for each test and takes its
 * class pointers from it, so results can be compared by address. Most tests run a table of cases
 * through one loop, and a failure names the row it came from. The last suite does without the
 * fixture because it needs registries whose building fails.
 */
#include "legacy/infrastructure/notation/QLReference.hpp"

#include <gtest/gtest.h>
#include <algorithm>

#include "legacy/infrastructure/notation/QLRuntime.hpp"
#include "legacy/infrastructure/notation/tests/NotationTestModel.hpp"

namespace zanthe {
namespace {

using namespace notation_test;

class QLReferenceTest : public ::testing::Test {
 protected:
  // Must stay the first member: the class pointers below are initialised from it, and members are
  // initialised in the order of their declaration.
  std::shared_ptr<const QLTypeRegistry> registry = makeRegistry();
  const QLRuntimeClass* ruleSet = registry->classNamed("QLRuleSet");
  const QLRuntimeClass* shape = registry->classNamed("TestShape");
  const QLRuntimeClass* circle = registry->classNamed("TestCircle");
};

TEST_F(QLReferenceTest, EncodesWithAndWithoutClass) {
  EXPECT_EQ(QLEncodeReference(ruleSet, "42"), "QLRuleSet:42");
  EXPECT_EQ(QLEncodeReference(nullptr, "42"), "42");
}

TEST_F(QLReferenceTest, DecodesAtTheFirstSeparator) {
  // No row expects circle as a decoded class, so finding it afterwards proves that the decoder
  // left the output alone. A null start could not tell "left alone" from "set to null", which is
  // what an unknown or empty class name gives.
  const QLRuntimeClass* untouched = circle;
  struct Case {
    const char* reference;
    const QLRuntimeClass* cls;
    const char* identifier;
  } cases[] = {
      {"QLRuleSet:42", ruleSet, "42"},
      {"42", untouched, "42"},  // no separator: the class output
                                // keeps what the caller set
      {"NoSuchClass:7", nullptr, "7"},
      {":7", nullptr, "7"},
      {"QLRuleSet:", ruleSet, ""},
      {"QLRuleSet:4:2", ruleSet, "4:2"},
  };
  for (const auto& c : cases) {
    const QLRuntimeClass* cls = untouched;
    // A start value that no row expects shows that the identifier is always written, even for
    // "QLRuleSet:", where it must become empty.
    std::string identifier = "before";
    QLDecodeReference(c.reference, *registry, cls, identifier);
    EXPECT_EQ(cls, c.cls) << c.reference;
    EXPECT_EQ(identifier, c.identifier) << c.reference;
  }
}

TEST_F(QLReferenceTest, InheritanceStepCounts) {
  const QLRuntimeClass* root = &registry->rootClass();
  struct Case {
    const QLRuntimeClass* ancestor;
    const QLRuntimeClass* cls;
    // Steps are counted upwards from cls to ancestor: circle to shape is one and shape to root is
    // another, so root and circle give 2. The answer is -1 when ancestor is not above cls, as with
    // the pair reversed, or when either one is null.
    std::int64_t steps;
  } cases[] = {
      {shape, shape, 0},     {shape, circle, 1},   {root, circle, 2},    {circle, shape, -1},
      {ruleSet, circle, -1}, {shape, nullptr, -1}, {nullptr, shape, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QLClassInheritanceStepCount(c.ancestor, c.cls), c.steps)
        << (c.ancestor ? c.ancestor->name() : "null") << " / " << (c.cls ? c.cls->name() : "null");
  }
}

TEST_F(QLReferenceTest, DescriptorsAreInterned) {
  // These compare pointers, not contents: asking twice for the same class must give the same
  // descriptor object, which lets other code compare types by address.
  EXPECT_EQ(QLTypeDescriptorFromClass(*circle), QLTypeDescriptorFromClass(*circle));
  EXPECT_EQ(QLTypeDescriptorFromClass(*circle)->describedClass(), circle);
  EXPECT_NE(QLTypeDescriptorFromClass(*circle), QLTypeDescriptorFromClass(*shape));
  EXPECT_EQ(&QLStructTypeDescriptor::named("_NSRange"), &QLStructTypeDescriptor::named("_NSRange"));
  EXPECT_EQ(&QLPrimitiveTypeDescriptor::forType(QLPrimitiveType::integer),
            &QLPrimitiveTypeDescriptor::forType(QLPrimitiveType::integer));
  EXPECT_EQ(QLTypeDescriptorFromClass(*circle)->description(),
            "<QLClassTypeDescriptor: TestCircle>");
  for (auto type :
       {QLPrimitiveType::boolean, QLPrimitiveType::integer, QLPrimitiveType::floating}) {
    // Going to the name and back must return the same type, which holds only if the three names
    // differ.
    EXPECT_EQ(primitiveTypeFromString(toString(type)), type);
  }
}

TEST_F(QLReferenceTest, PropertyTablesFollowTheBases) {
  auto names = [](const QLRuntime::PropertyTable& table) {
    std::vector<std::string> out;
    for (const auto* p : table) out.push_back(p->name);
    return out;
  };
  // Inherited properties come first, so "label" of the base precedes "radius".
  EXPECT_EQ(names(QLRuntime::propertiesFor(*circle)),
            (std::vector<std::string>{"label", "radius"}));
  // Both narrower forms drop "label": false leaves out the bases, and passing shape ends the table
  // before that class's own properties.
  EXPECT_EQ(names(QLRuntime::propertiesFor(*circle, false)), std::vector<std::string>{"radius"});
  EXPECT_EQ(names(QLRuntime::propertiesFor(*circle, shape)), std::vector<std::string>{"radius"});
  const auto table = QLRuntime::propertiesFor(*registry->classNamed("TestNode"));
  // The indexes follow the order of TestNode's property table, so a property added to the model
  // before one of these shifts them.
  EXPECT_EQ(table[0]->type, &registry->stringClass().descriptor());
  EXPECT_EQ(table[1]->type, &QLPrimitiveTypeDescriptor::forType(QLPrimitiveType::integer));
  EXPECT_EQ(table[6]->type, &registry->classNamed("TestNode")->descriptor());  // next
  EXPECT_EQ(table[8]->type, &QLIdTypeDescriptor::shared());                    // payload
}

TEST_F(QLReferenceTest, SettersRefuseValuesOfAnotherType) {
  const auto table = QLRuntime::propertiesFor(*registry->classNamed("TestNode"));
  auto property = [&](std::string_view name) {
    // The search result is dereferenced unchecked, so each name in the cases must be a property of
    // TestNode.
    return *std::ranges::find(table, name, &QLProperty::name);
  };
  Node node;
  struct Case {
    const char* property;
    QLAny value;
    bool accepted;
  } cases[] = {
      {"name", std::string("a"), true},
      {"name", std::int64_t{1}, false},
      {"name", QLAny{}, false},
      {"count", std::int64_t{5}, true},
      {"count", 5.5, false},
      {"small", std::int64_t{1} << 40, false},  // beyond the member's width
      {"weight", std::int64_t{3}, true},        // an integer is a fine double
      {"flag", std::int64_t{1}, false},
      {"note", QLAny{}, true},
      {"next", QLObjectPtr(std::make_shared<Node>()), true},
      {"next", QLObjectPtr(notation_test::circle("c", 1)), false},
      {"next", std::string("x"), false},
      {"payload", std::string("anything"), true},
  };
  for (auto& c : cases) {
    // All rows set the same node, so a row may overwrite what an earlier one stored; only
    // acceptance is checked, not the stored value.
    auto set = property(c.property)->set(node, c.value);
    EXPECT_EQ(set.has_value(), c.accepted) << c.property;
    if (!set) {
      EXPECT_EQ(set.error().code, int(QLNotationErrorCode::typeMismatch));
    }
  }
}

TEST(QLTypeRegistryTest, MisuseWhileBuildingThrows) {
  struct Orphan : QLObject {};
  {
    auto b = QLTypeRegistry::builder();
    b.addClass<Circle, Shape>("TestCircle");  // base never registered
    // The addClass call stands outside the expectation, here and in the blocks below: registering
    // must accept the mistake and only build() may throw.
    EXPECT_THROW(b.build(), std::logic_error);
  }
  {
    auto b = QLTypeRegistry::builder();
    b.addClass<Node>("NSMutableArray");  // a name already taken
    EXPECT_THROW(b.build(), std::logic_error);
  }
  {
    struct Holder : QLObject {
      std::shared_ptr<Orphan> orphan;
    };
    auto b = QLTypeRegistry::builder();
    // Orphan is never registered, so the property's type has no class in the registry when build()
    // runs.
    b.addClass<Holder>("Holder").property("orphan", &Holder::orphan);
    EXPECT_THROW(b.build(), std::logic_error);
  }
}

}  // namespace
}  // namespace zanthe
