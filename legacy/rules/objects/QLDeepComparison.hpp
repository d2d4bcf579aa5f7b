// Deep comparison: whether two values are equal by value, whatever their kind — collections
// member by member, numbers, strings and dates by value, objects that declare QLPDeepComparison
// by their own `isDeepEqual`, anything else by plain equality (with a log line).
//
//   bool same = QLDeepComparison(ruleA.get(), ruleB.get());
//
// The test is one-way: the first value must be an instance of the second's class or of a class
// derived from it. Object graphs that lead back to themselves compare without end-less recursion:
// the collection comparisons register each pair in progress, and a pair met again while its own
// comparison runs counts as equal. That registry is process-wide behind one recursive lock, held
// for the whole of an outermost collection comparison, so collection comparisons of different
// threads run one after the other.
#pragma once

#include "legacy/infrastructure/notation/QLValues.hpp"

namespace zanthe {

// Absent values (nullptr) are allowed everywhere; the QLNull placeholder counts as absent for
// lists only.
bool QLDeepComparison(const QLObject* first, const QLObject* second);
bool QLArraysEqualObjects(const QLObject* first, const QLObject* second);
// Each member of the first set needs a partner of its own in the second: a member of the second
// set partners one member of the first at most.
bool QLSetsEqualObjects(const QLObject* first, const QLObject* second);
bool QLDictionariesEqualObjects(const QLObject* first, const QLObject* second);

// One collection comparison in progress: the pair of objects compared (not owned).
struct QLComparison {
  const QLObject* a = nullptr;
  const QLObject* b = nullptr;

  // The very same pair of objects.
  bool isEqualToComparison(const QLComparison& other) const { return a == other.a && b == other.b; }
};

// Whether the registry holds a record of this pair.
bool ComparisonIsOngoing(const QLComparison& comparison);
// Whether the registry exists (only while a collection comparison runs).
bool QLOngoingComparisonsExist();

inline constexpr const char* kQLUnknownComparisonTypeMessage =
    "Unknown type passed to object comparison: ";

}  // namespace zanthe
