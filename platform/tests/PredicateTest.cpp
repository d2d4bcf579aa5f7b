/*
 * Evaluates predicates against one in-memory row and checks the text they print. Each table entry
 * pairs a predicate with its expected result, and the predicate's own description labels a
 * failure. The cases cover comparison by kind of value, absent attributes and the joining of
 * predicates.
 */
#include "platform/objectstore/Predicate.hpp"

#include <gtest/gtest.h>

#include "testing/InMemoryObjectContext.hpp"

namespace zanthe {
namespace {

using Op = Predicate::Operator;

TEST(PredicateTest, EvaluatesComparisonsByKind) {
  const Uuid id = Uuid::fromString("A1B2C3D4-0000-4000-8000-00000000000A").value();
  // The row has no "missing" attribute, which then reads as null. Null equals null, differs from
  // any number, and makes an ordering such as less than 1 false rather than an error.
  const TestManagedObject row("PendingEvent", {{"count", std::int64_t{3}},
                                               {"ratio", 0.5},
                                               {"name", std::string("depot")},
                                               {"zoneId", id},
                                               {"created", Date{100}}});
  struct Case {
    Predicate predicate;
    bool expected;
  };
  // The two empty lists at the end give the neutral results: all of nothing is true, any of
  // nothing is false.
  const Case cases[] = {
      {Predicate::equal("count", std::int64_t{3}), true},
      {Predicate::equal("count", 3.0), true},  // numbers compare by value
      {Predicate::compare("count", Op::greater, std::int64_t{2}), true},
      {Predicate::compare("ratio", Op::lessOrEqual, 0.5), true},
      {Predicate::compare("created", Op::less, Date{50}), false},
      {Predicate::equal("zoneId", id), true},
      {Predicate::equal("zoneId", id.toString()), false},  // a text never equals a UUID
      {Predicate::compare("name", Op::notEqual, std::string("depot")), false},
      {Predicate::equal("missing", AttributeValue{}), true},  // null equals null
      {Predicate::compare("missing", Op::less, std::int64_t{1}), false},
      {Predicate::compare("missing", Op::notEqual, std::int64_t{1}), true},
      {Predicate::equal("count", std::int64_t{3}) && Predicate::equal("name", std::string("x")),
       false},
      {Predicate::equal("count", std::int64_t{3}) || Predicate::equal("name", std::string("x")),
       true},
      {!Predicate::equal("name", std::string("depot")), false},
      {Predicate::all({}), true},
      {Predicate::any({}), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.predicate.evaluate(row), c.expected) << c.predicate.description();
  }
}

TEST(PredicateTest, DescriptionReadsLikeAQuery) {
  const Predicate p = Predicate::equal("zoneInfoIdString", std::string("Z\"1")) &&
                      (Predicate::compare("count", Op::greater, std::int64_t{3}) ||
                       !Predicate::equal("flag", true));
  // AND binds tighter than OR, so the OR group needs parentheses to keep its meaning. The quote
  // inside the text is escaped, and true prints as YES.
  EXPECT_EQ(p.description(), R"(zoneInfoIdString == "Z\"1" AND (count > 3 OR NOT (flag == YES)))");
}

}  // namespace
}  // namespace zanthe
