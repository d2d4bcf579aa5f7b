/*
 * Checks sets of ranges under union, intersection, subtraction and inversion, from the single
 * parts up to the whole. The truth tables and the builder come first, then complete operations on
 * plain, typed and cyclic ranges, and last the queries and the turning of daily times into dates.
 * Most plain cases go through setOf() and spansOf(), which let the tables state ranges as pairs of
 * start and end.
 */
#include "legacy/rules/ranges/QLRangeSet.hpp"

#include <gtest/gtest.h>

#include <utility>

namespace zanthe {
namespace {

// A range is made from a start and a length, so the end has to be converted: span(3, 6) starts at
// 3 and has the length 3.
QLRangePtr span(double from, double to) {
  return QLRange::rangeWithStart(QLNumber::make(from), to - from);
}
QLRangeSet setOf(std::initializer_list<std::pair<double, double>> spans) {
  std::vector<QLRangePtr> ranges;
  for (const auto& [from, to] : spans) ranges.push_back(span(from, to));
  return QLRangeSet(std::move(ranges));
}
// Turns lengths back into ends and keeps the set's order, so a comparison with the expected spans
// also checks that the ranges are sorted.
std::vector<std::pair<double, double>> spansOf(const QLRangeSet& set) {
  std::vector<std::pair<double, double>> spans;
  for (const QLRangePtr& r : set) {
    spans.emplace_back(r->startPosition(), r->startPosition() + r->interval());
  }
  return spans;
}
using Spans = std::vector<std::pair<double, double>>;

// An operation takes whether a position lies in the first set and whether it lies in the second,
// and tells whether it belongs to the result. All four give false for neither, so no result
// reaches beyond its inputs; inversion is an exclusive or.
TEST(QLRangeSetTest, OperatorTruthTables) {
  struct Case {
    const char* name;
    QLBooleanOperation op;
    bool yesYes, yesNo, noYes, noNo;
  };
  const Case cases[] = {
      {"union", QLBooleanOperationUnion, true, true, true, false},
      {"intersection", QLBooleanOperationIntersect, true, false, false, false},
      {"subtraction", QLBooleanOperationSubtract, false, true, false, false},
      {"inversion", QLBooleanOperationInvert, false, true, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.op(true, true), c.yesYes) << c.name;
    EXPECT_EQ(c.op(true, false), c.yesNo) << c.name;
    EXPECT_EQ(c.op(false, true), c.noYes) << c.name;
    EXPECT_EQ(c.op(false, false), c.noNo) << c.name;
  }
}

// The class comes from the first range of the first set that has one. In timesFirst a time of day
// stands before a date, so the time of day decides and the rest of the set is not consulted.
TEST(QLRangeSetTest, InferredRangeClass) {
  const QLRangeSet empty;
  const QLRangeSet dates(QLDateRange::dateRangeWithStartDate(Date{0}, 60.0));
  std::vector<QLRangePtr> mixed{QLTimeOfDayRange::maxRange(),
                                QLDateRange::dateRangeWithStartDate(Date{0}, 60.0)};
  const QLRangeSet timesFirst(mixed);
  struct Case {
    const char* name;
    const QLRangeSet& first;
    const QLRangeSet& second;
    const char* expected;  // nullptr: none
  };
  const Case cases[] = {
      {"both empty", empty, empty, nullptr},
      {"first empty", empty, dates, "QLDateRange"},
      {"first wins", timesFirst, dates, "QLTimeOfDayRange"},
      {"only the first range counts", dates, timesFirst, "QLDateRange"},
  };
  for (const Case& c : cases) {
    const QLRangePtr inferred = QLInferRangeClassFromRangeSets(c.first, c.second);
    if (c.expected == nullptr) {
      EXPECT_EQ(inferred, nullptr) << c.name;
    } else {
      // Stops the test here on null, since the next check dereferences the range.
      ASSERT_NE(inferred, nullptr) << c.name;
      EXPECT_EQ(inferred->className(), c.expected) << c.name;
    }
  }
}

// Feeds the builder openings and closings in order. Opening at 1, again at 3 and closing at 4
// gives 3 to 4, and a closing with nothing open adds nothing.
TEST(QLRangeSetTest, Builder) {
  struct Step {
    double value;
    bool opens;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    Spans expected;
  };
  const Case cases[] = {
      {"open then close", {{1, true}, {2, false}}, {{1, 2}}},
      {"a second open replaces the first", {{1, true}, {3, true}, {4, false}}, {{3, 4}}},
      {"close while idle", {{2, false}}, {}},
      {"two ranges", {{1, true}, {2, false}, {5, true}, {7, false}}, {{1, 2}, {5, 7}}},
      {"close after close", {{1, true}, {2, false}, {3, false}}, {{1, 2}}},
  };
  for (const Case& c : cases) {
    std::vector<QLRangePtr> built;
    // The builder writes into the vector it is given, so the vector must outlive it.
    QLRangeBuilder builder(QLRange::creator(), built);
    for (const Step& s : c.steps) builder.add(QLNumber::make(s.value), s.opens);
    EXPECT_EQ(spansOf(QLRangeSet(built)), c.expected) << c.name;
  }
  // A creator that builds nothing still clears the pending start.
  std::vector<QLRangePtr> built;
  // A null from the creator must not end up in the vector as an empty entry.
  QLRangeBuilder refusing([](const QLObjectPtr&, const QLObjectPtr&) { return nullptr; }, built);
  refusing.add(QLNumber::make(1), true);
  refusing.add(QLNumber::make(2), false);
  refusing.add(QLNumber::make(3), false);
  EXPECT_TRUE(built.empty());
}

// Taking 12–13 out of 9–17 opens at 9, closes at 12, opens again at 13 and closes at 17. Where two
// ranges touch, as 1–2 and 2–3 do in a union, no break or empty range may remain at the shared
// position.
TEST(QLRangeSetTest, Combinations) {
  struct Case {
    const char* name;
    QLRangeSet first;
    QLRangeSet second;
    QLBooleanOperation op;
    Spans expected;
  };
  const Case cases[] = {
      {"union of overlapping", setOf({{1, 4}}), setOf({{3, 6}}), QLBooleanOperationUnion, {{1, 6}}},
      {"union of disjoint, out of order",
       setOf({{5, 6}}),
       setOf({{1, 2}}),
       QLBooleanOperationUnion,
       {{1, 2}, {5, 6}}},
      {"union of touching", setOf({{1, 2}}), setOf({{2, 3}}), QLBooleanOperationUnion, {{1, 3}}},
      {"intersection",
       setOf({{1, 4}, {6, 9}}),
       setOf({{3, 7}}),
       QLBooleanOperationIntersect,
       {{3, 4}, {6, 7}}},
      {"subtraction splits",
       setOf({{9, 17}}),
       setOf({{12, 13}}),
       QLBooleanOperationSubtract,
       {{9, 12}, {13, 17}}},
      {"inversion", setOf({{1, 4}}), setOf({{3, 6}}), QLBooleanOperationInvert, {{1, 3}, {4, 6}}},
      {"subtracted from itself",
       setOf({{1, 4}, {5, 6}}),
       setOf({{1, 4}, {5, 6}}),
       QLBooleanOperationSubtract,
       {}},
      {"intersected with empty", setOf({{1, 4}}), setOf({}), QLBooleanOperationIntersect, {}},
      {"inverted against itself", setOf({{1, 4}}), setOf({{1, 4}}), QLBooleanOperationInvert, {}},
      {"empty inverted against a set",
       setOf({}),
       setOf({{1, 4}, {6, 7}}),
       QLBooleanOperationInvert,
       {{1, 4}, {6, 7}}},
      {"complement within a span",
       setOf({{2, 3}, {5, 6}}),
       setOf({{0, 10}}),
       QLBooleanOperationInvert,
       {{0, 2}, {3, 5}, {6, 10}}},
  };
  for (const Case& c : cases) {
    // The operation changes the set in place, so it runs on a copy and the const table stays as
    // written.
    QLRangeSet result = c.first.copy();
    result.performBooleanOperation(c.op, c.second);
    EXPECT_EQ(spansOf(result), c.expected) << c.name;
    for (const QLRangePtr& r : result) EXPECT_EQ(r->className(), "QLRange") << c.name;
  }
  // With both sets empty there is no range to take a class from; each operation must cope with
  // that and leave the set empty.
  for (QLBooleanOperation op : {QLBooleanOperationUnion, QLBooleanOperationIntersect,
                                QLBooleanOperationSubtract, QLBooleanOperationInvert}) {
    QLRangeSet empty;
    empty.performBooleanOperation(op, QLRangeSet());
    EXPECT_EQ(empty.count(), 0u);
  }
}

// Cutting out the middle leaves a piece on either side, and both must still be double ranges. The
// integer ranges overlap from 20 up to 100, hence the interval of 80.
TEST(QLRangeSetTest, ResultsKeepTheRangeClass) {
  QLRangeSet speeds(QLDoubleRange::rangeWithMinimum(0, 10));
  speeds.subtractRange(QLDoubleRange::rangeWithMinimum(4, 5));
  ASSERT_EQ(speeds.count(), 2u);
  EXPECT_EQ(speeds[0]->className(), "QLDoubleRange");
  EXPECT_EQ(speeds[1]->className(), "QLDoubleRange");
  QLRangeSet levels(QLIntegerRange::rangeWithMinimum(0, 100));
  levels.intersectRange(QLIntegerRange::rangeWithMinimum(20, 300));
  ASSERT_EQ(levels.count(), 1u);
  EXPECT_EQ(levels[0]->className(), "QLIntegerRange");
  EXPECT_EQ(levels[0]->interval(), 80);
}

TEST(QLRangeSetTest, CyclicRangesWrapAndJoin) {
  const auto hours = [](std::uint64_t from, std::uint64_t to) {
    return QLTimeOfDayRange::timeOfDayRangeWithStartTime(QLTimeOfDay::timeOfDayWithHours(from),
                                                         QLTimeOfDay::timeOfDayWithHours(to));
  };
  // 22:00–02:00 minus 23:00–01:00 leaves 22–23 and 01–02.
  QLTimeOfDayRangeSet night(hours(22, 2));
  night.subtractRange(hours(23, 1));
  ASSERT_EQ(night.count(), 2u);
  // Positions count seconds from midnight and the pieces are sorted by them, so 01:00 comes before
  // 22:00 although it is later in the night.
  EXPECT_EQ(night[0]->startPosition(), 3600);
  EXPECT_EQ(night[0]->interval(), 3600);
  EXPECT_EQ(night[1]->startPosition(), 22 * 3600);
  EXPECT_EQ(night[1]->interval(), 3600);
  // Joined back across midnight: one wrapping range, last.
  QLTimeOfDayRangeSet joined(hours(20, 23));
  joined.unionRange(hours(22, 3));
  ASSERT_EQ(joined.count(), 1u);
  EXPECT_EQ(joined[0]->startPosition(), 20 * 3600);
  // From 20:00 across midnight to 03:00 is seven hours, held as one range with its start before
  // midnight and not as two pieces.
  EXPECT_EQ(joined[0]->interval(), 7 * 3600);
  EXPECT_TRUE(joined.contains(QLTimeOfDay(1, 0, 0)));
  EXPECT_FALSE(joined.contains(QLTimeOfDay(4, 0, 0)));
  // The whole day.
  QLTimeOfDayRangeSet day(hours(6, 18));
  // The two halves meet at both 06:00 and 18:00, so no end is left over and the result must be the
  // full cycle instead of an empty set.
  day.unionRange(hours(18, 6));
  ASSERT_EQ(day.count(), 1u);
  EXPECT_TRUE(static_cast<const QLCyclicRange&>(*day[0]).isFullRange());
  // Degrees: north ±10 against a quarter.
  QLRangeSet heading(std::make_shared<QLDegreeRange>(QLDegreeRange::withStartAndEnd(350, 10)));
  heading.intersectRange(std::make_shared<QLDegreeRange>(0, 90));
  ASSERT_EQ(heading.count(), 1u);
  EXPECT_EQ(heading[0]->className(), "QLDegreeRange");
  EXPECT_EQ(heading[0]->interval(), 10);
}

// Ordering looks at the value alone, so points of different sets at the same position compare as
// 0. Equality also takes the set into account, so the same two points are not equal.
TEST(QLRangeSetTest, PointsOfEqualValueCompareAsTheSame) {
  const QLRangeSet a, b;
  EXPECT_EQ(QLCompareRangePoints({QLNumber::make(3), &a}, {QLNumber::make(3), &b}), 0);
  EXPECT_EQ(QLCompareRangePoints({QLNumber::make(2), &a}, {QLNumber::make(3), &b}), -1);
  EXPECT_FALSE((QLRangePoint{QLNumber::make(3), &a}).isEqualToPoint({QLNumber::make(3), &b}));
}

TEST(QLRangeSetTest, QueriesAndDailyTimesAsDates) {
  const QLRangeSet set = setOf({{1, 4}, {6, 9}});
  // Both ends belong to a range: 4 is contained, and a range that merely starts at 4 intersects.
  // The span 4.5–5 lies wholly in the gap between 4 and 6.
  EXPECT_TRUE(set.contains(QLNumber(4)));
  EXPECT_FALSE(set.contains(QLNumber(5)));
  EXPECT_TRUE(set.intersectedBy(setOf({{4, 5}})));
  EXPECT_FALSE(set.intersectedBy(setOf({{4.5, 5}})));
  EXPECT_EQ(set.compare(setOf({{1, 4}, {6, 9}})), 0);
  EXPECT_TRUE(set.isEqual(setOf({{1, 4}, {6, 9}})));

  // 22:00–02:00 daily over two days from noon UTC.
  const QLTimeOfDayRangeSet nights(QLTimeOfDayRange::timeOfDayRangeWithStartTime(
      QLTimeOfDay::timeOfDayWithHours(22), QLTimeOfDay::timeOfDayWithHours(2)));
  const Date noon = Date::fromUnixTime(1798804800);  // 2027-01-01T12:00:00Z
  // The window runs from noon to noon two days later and so holds two whole nights. The first
  // starts ten hours after noon, at 22:00, and each stays one range of four hours, not split at
  // midnight.
  const QLDateRangeSet dates =
      nights.dateRangeSetForRange(*QLDateRange::dateRangeWithStartDate(noon, 2 * 86400.0));
  ASSERT_EQ(dates.count(), 2u);
  EXPECT_EQ(dates[0]->startPosition(), noon.adding(10 * 3600).secondsSinceReferenceDate);
  EXPECT_EQ(dates[0]->interval(), 4 * 3600);
  EXPECT_EQ(dates[1]->interval(), 4 * 3600);
}

}  // namespace
}  // namespace zanthe
