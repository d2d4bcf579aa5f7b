// QLRangeSet: an ordered list of ranges of one range class — the daily times at which a filter
// applies, the dates between which it applies — combined with another set in place by union,
// intersection, subtraction or inversion (exactly one of the two).
//
//   QLRangeSet open(QLRange::rangeWithStart(QLNumber::make(9), 8));   // 9 to 17
//   open.subtractRange(QLRange::rangeWithStart(QLNumber::make(12), 1));  // 9–12, 13–17
//   open.contains(QLNumber(10));  // true
//
// Every combination orders the boundary values of both sets, finds the spans where the operator
// holds, and builds the ranges of the result through the range class's creator (see
// QLRangeBuilder), in ascending order. The result covers what the operator says between
// boundaries; touching or overlapping spans come out as one range, and both ends of a range count
// as inside. On a cyclic class a span that reaches the end of the cycle and one that starts at its
// beginning come out as one wrapping range, listed last. The class of a combination is the class
// of the first range of the first non-empty set (QLInferRangeClassFromRangeSets); sets of
// different classes are not detected. Not safe for concurrent change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "legacy/rules/ranges/QLTemporalRanges.hpp"

namespace zanthe {

class QLRangeSet;

// Membership of one value in the first and in the second operand → membership in the result.
using QLBooleanOperation = bool (*)(bool first, bool second);
inline constexpr QLBooleanOperation QLBooleanOperationUnion = [](bool a, bool b) { return a || b; };
inline constexpr QLBooleanOperation QLBooleanOperationIntersect = [](bool a, bool b) {
  return a && b;
};
inline constexpr QLBooleanOperation QLBooleanOperationSubtract = [](bool a, bool b) {
  return a && !b;
};
inline constexpr QLBooleanOperation QLBooleanOperationInvert = [](bool a, bool b) {
  return a != b;
};

// One boundary value during a combination, with the set it comes from.
struct QLRangePoint {
  QLObjectPtr value;
  const QLRangeSet* memberSet = nullptr;

  bool isEqualToPoint(const QLRangePoint& other) const;
  std::size_t hash() const;
  std::string description() const;
};

// The ordering of boundary points: the first value's `compare` with the second's, unchanged.
int QLCompareRangePoints(const QLRangePoint& a, const QLRangePoint& b);

// Turns the boundaries of a result into ranges appended to `result`: an opening value becomes the
// pending start (replacing one already pending); a closing value with a start pending builds a
// range through the creator and clears both; a closing value with nothing pending is ignored.
class QLRangeBuilder {
 public:
  QLRangeBuilder(QLRangeCreator creator, std::vector<QLRangePtr>& result)
      : creator_(std::move(creator)), result_(result) {}

  // The range built by the last closing value, or nullptr.
  QLRangePtr add(const QLObjectPtr& value, bool opens);

 private:
  QLRangeCreator creator_;
  std::vector<QLRangePtr>& result_;
  QLObjectPtr pendingStart_;
  QLObjectPtr pendingEnd_;
};

class QLRangeSet : public QLClass<QLRangeSet> {
 public:
  static constexpr std::string_view kClassName = "QLRangeSet";
  static constexpr std::array<std::string_view, 1> kProperties{"ranges"};

  QLRangeSet() = default;
  explicit QLRangeSet(QLRangePtr range);
  explicit QLRangeSet(std::vector<QLRangePtr> ranges);

  const std::vector<QLRangePtr>& ranges() const { return ranges_; }
  const QLRangePtr& operator[](std::size_t index) const { return ranges_[index]; }
  std::uint64_t count() const { return ranges_.size(); }
  auto begin() const { return ranges_.begin(); }
  auto end() const { return ranges_.end(); }

  // The receiver becomes the combination of itself (first operand) and `other`.
  void performBooleanOperation(QLBooleanOperation operation, const QLRangeSet& other);
  void unionRanges(const QLRangeSet& other) {
    performBooleanOperation(QLBooleanOperationUnion, other);
  }
  void intersectRanges(const QLRangeSet& other) {
    performBooleanOperation(QLBooleanOperationIntersect, other);
  }
  void subtractRanges(const QLRangeSet& other) {
    performBooleanOperation(QLBooleanOperationSubtract, other);
  }
  void invertRanges(const QLRangeSet& other) {
    performBooleanOperation(QLBooleanOperationInvert, other);
  }
  void unionRange(QLRangePtr range) { unionRanges(QLRangeSet(std::move(range))); }
  void intersectRange(QLRangePtr range) { intersectRanges(QLRangeSet(std::move(range))); }
  void subtractRange(QLRangePtr range) { subtractRanges(QLRangeSet(std::move(range))); }
  void invertRange(QLRangePtr range) { invertRanges(QLRangeSet(std::move(range))); }

  // The combination of the receiver's ranges with `other` under `operation`, built as ranges of
  // the class of `rangeClass`.
  std::vector<QLRangePtr> combineWithRanges(const std::vector<QLRangePtr>& other,
                                            QLBooleanOperation operation,
                                            const QLRange& rangeClass) const;

  // Whether the two sets share a value.
  bool intersectedBy(const QLRangeSet& other) const;
  bool contains(const QLPComparableValue& value) const;
  // By the first ranges in turn, then by count.
  int compare(const QLRangeSet& other) const;
  bool isEqual(const QLObject& other) const override;
  // Copies each range too.
  QLRangeSet copy() const;
  std::string description() const;

  friend struct QLRuleModelNotation;  // reads and writes the notation properties
 protected:
  std::vector<QLRangePtr> ranges_;
};

// The representative (first range) of the class a combination of the two sets builds, or nullptr
// when both are empty. Only the first range of a set is looked at.
QLRangePtr QLInferRangeClassFromRangeSets(const QLRangeSet& first, const QLRangeSet& second);

class QLDateRangeSet final : public QLRangeSet {
 public:
  using QLRangeSet::QLRangeSet;
  std::string_view className() const override { return "QLDateRangeSet"; }
  bool classAccepts(const QLObject& object) const override {
    return dynamic_cast<const QLDateRangeSet*>(&object) != nullptr;
  }
};

class QLTimeOfDayRangeSet final : public QLRangeSet {
 public:
  using QLRangeSet::QLRangeSet;
  std::string_view className() const override { return "QLTimeOfDayRangeSet"; }
  bool classAccepts(const QLObject& object) const override {
    return dynamic_cast<const QLTimeOfDayRangeSet*>(&object) != nullptr;
  }

  // The spans of `range` at which the device's wall clock (LocalTime) shows one of the receiver's
  // daily times, merged and in order.
  QLDateRangeSet dateRangeSetForRange(const QLDateRange& range) const;
};

}  // namespace zanthe
