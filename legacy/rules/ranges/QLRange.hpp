// QLRange: a span of comparable values given by a start and an interval; its end follows from the
// two. Its classes: plain numbers (QLRange, QLDoubleRange, QLIntegerRange), compass degrees
// (QLDegreeRange) and times of day (QLTimeOfDayRange), which lie on a cycle and may run past its
// end, dates (QLDateRange) and calendar dates (QLCalendarDateRange).
//
//   auto north = std::make_shared<QLDegreeRange>(QLDegreeRange::withStartAndEnd(350, 10));
//   north->containsValue(QLNumber(5));   // true: the range wraps past 360
//   auto make = QLDegreeRange::creator();  // builds a range from a start and an end value
//
// Every range works on the plain-number form of its values (`doubleValue`: seconds for dates and
// times of day, days for calendar dates); the interval is in that unit. Both ends count as inside.
// A range with a negative interval (a start after its end, where the class does not wrap) is
// empty. Ranges compare by value through deep comparison.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "legacy/rules/objects/QLValues.hpp"

namespace zanthe {

class QLRange;
using QLRangePtr = std::shared_ptr<QLRange>;
// Builds a range of the class that handed it out from a start and an end value (unchecked,
// unordered). May give nullptr when the values are not of the class's kind.
using QLRangeCreator = std::function<QLRangePtr(const QLObjectPtr& start, const QLObjectPtr& end)>;

class QLRange : public QLClass<QLRange>, public QLPDeepComparison {
 public:
  static constexpr std::string_view kClassName = "QLRange";
  static constexpr std::array<std::string_view, 2> kProperties{"start", "interval"};

  // REQUIRES: `start` is a QLPComparableValue of the class's kind.
  QLRange(QLObjectPtr start, double interval);
  static QLRangePtr rangeWithStart(QLObjectPtr start, double interval) {
    return std::make_shared<QLRange>(std::move(start), interval);
  }

  const QLObjectPtr& start() const { return start_; }
  double interval() const { return interval_; }
  virtual void setInterval(double interval) { interval_ = interval; }
  // The start plus the interval (folded into the cycle for cyclic classes).
  virtual QLObjectPtr end() const { return valueAt(startPosition() + interval_); }
  virtual bool isEmpty() const { return !(interval_ >= 0); }
  virtual bool containsValue(const QLPComparableValue& value) const;
  bool containsRange(const QLRange& other) const;
  bool intersects(const QLRange& other) const;
  // Whether the other range's start, or its end, lies in this range.
  bool intersectsStart(const QLRange& other) const;
  bool intersectsEnd(const QLRange& other) const;
  // By start, then by interval.
  int compare(const QLRange& other) const;
  bool isEqualToRange(const QLRange& other) const;
  bool isEqual(const QLObject& other) const override;
  bool isDeepEqual(const QLObject& other) const override;
  std::size_t hash() const;
  virtual QLRangePtr copy() const { return std::make_shared<QLRange>(*this); }
  virtual std::string description() const;

  // The creator this range's class hands out.
  virtual QLRangeCreator rangeCreator() const { return creatorFor<QLRange>(); }
  static QLRangeCreator creator() { return creatorFor<QLRange>(); }
  // A range of class R from a start and an end number, interval end − start.
  template <class R>
  static QLRangeCreator creatorFor() {
    return [](const QLObjectPtr& start, const QLObjectPtr& end) -> QLRangePtr {
      const auto* s = dynamic_cast<const QLPComparableValue*>(start.get());
      const auto* e = dynamic_cast<const QLPComparableValue*>(end.get());
      if (s == nullptr || e == nullptr) return nullptr;
      return std::make_shared<R>(start, e->doubleValue() - s->doubleValue());
    };
  }

  // The cycle length of a cyclic class, 0 for the others.
  virtual double cycle() const { return 0; }
  // The value of the class's kind at a plain-number position.
  virtual QLObjectPtr valueAt(double position) const { return QLNumber::make(position); }
  double startPosition() const;

  // Copies share the start value, which is never changed in place.
  QLRange(const QLRange&) = default;

  friend struct QLRuleModelNotation;  // reads and writes the notation properties
 private:
  QLObjectPtr start_;
  double interval_;
};

class QLDoubleRange : public QLClass<QLDoubleRange, QLRange> {
 public:
  static constexpr std::string_view kClassName = "QLDoubleRange";
  using QLClass::QLClass;
  static QLRangePtr rangeWithMinimum(double minimum, double maximum) {
    return std::make_shared<QLDoubleRange>(QLNumber::make(minimum), maximum - minimum);
  }
  QLRangePtr copy() const override { return std::make_shared<QLDoubleRange>(*this); }
  QLRangeCreator rangeCreator() const override { return creatorFor<QLDoubleRange>(); }
};

class QLIntegerRange : public QLClass<QLIntegerRange, QLRange> {
 public:
  static constexpr std::string_view kClassName = "QLIntegerRange";
  using QLClass::QLClass;
  static QLRangePtr rangeWithMinimum(std::int64_t minimum, std::int64_t maximum) {
    return std::make_shared<QLIntegerRange>(QLNumber::make(static_cast<double>(minimum)),
                                            static_cast<double>(maximum - minimum));
  }
  QLRangePtr copy() const override { return std::make_shared<QLIntegerRange>(*this); }
  QLRangeCreator rangeCreator() const override { return creatorFor<QLIntegerRange>(); }
};

// A range on a cycle of `fullInterval()`: it may run past the end of the cycle and continue at its
// beginning (it `wraps`); an interval of the whole cycle or more covers every value.
class QLCyclicRange : public QLClass<QLCyclicRange, QLRange> {
 public:
  static constexpr std::string_view kClassName = "QLCyclicRange";
  using QLClass::QLClass;

  virtual double fullInterval() const = 0;
  void setFullInterval() { setInterval(fullInterval()); }
  bool isFullRange() const { return interval() >= fullInterval(); }
  bool wraps() const { return !isFullRange() && startPosition() + interval() > fullInterval(); }
  QLObjectPtr end() const override;
  bool containsValue(const QLPComparableValue& value) const override;
  bool isEqualToRange1(const QLRange& other) const { return isEqualToRange(other); }
  double cycle() const override { return fullInterval(); }
};

class QLDegreeRange final : public QLClass<QLDegreeRange, QLCyclicRange> {
 public:
  static constexpr std::string_view kClassName = "QLDegreeRange";
  using QLClass::QLClass;
  QLDegreeRange(double startDegrees, double intervalDegrees)
      : QLClass(QLNumber::make(startDegrees), intervalDegrees) {}
  // The interval runs clockwise from start to end: 350 to 10 is 20 degrees; equal ends give an
  // empty range.
  static QLDegreeRange withStartAndEnd(double startDegrees, double endDegrees);

  double fullInterval() const override { return 360; }
  bool isEmpty() const override { return !(interval() > 0); }
  QLRangePtr copy() const override { return std::make_shared<QLDegreeRange>(*this); }
  QLRangeCreator rangeCreator() const override { return creator(); }
  // Reads both values as numbers of degrees.
  static QLRangeCreator creator();
  static QLRangePtr maxRange() { return std::make_shared<QLDegreeRange>(0, 360); }
  static QLRangePtr minRange() { return std::make_shared<QLDegreeRange>(0, 0); }
};

}  // namespace zanthe
