// The ranges that describe time: QLTimeOfDayRange (daily times, on a cycle of one day),
// QLDateRange (between two dates) and QLCalendarDateRange (between two calendar days, both
// included). Each answers its duration in seconds and whether it holds a date.
//
//   auto evening = QLTimeOfDayRange::timeOfDayRangeWithStartTime(
//       QLTimeOfDay::timeOfDayWithHours(22), QLTimeOfDay::timeOfDayWithHours(2));  // wraps
//   evening->containsDate(someDate);
//
// A date's time of day is read on the device's clock (LocalTime); calendar days are UTC days.
#pragma once

#include "legacy/rules/ranges/QLRange.hpp"
#include "legacy/rules/ranges/QLTimeOfDay.hpp"

namespace zanthe {

class QLPTemporalRange {
 public:
  virtual ~QLPTemporalRange() = default;
  // Seconds.
  virtual double duration() const = 0;
  virtual bool containsDate(Date date) const = 0;
};

class QLTimeOfDayRange final : public QLClass<QLTimeOfDayRange, QLCyclicRange>,
                               public QLPTemporalRange {
 public:
  static constexpr std::string_view kClassName = "QLTimeOfDayRange";
  using QLClass::QLClass;
  static std::shared_ptr<QLTimeOfDayRange> timeOfDayRangeWithStartTime(
      const std::shared_ptr<QLTimeOfDay>& start, double duration) {
    return std::make_shared<QLTimeOfDayRange>(start, duration);
  }
  // An end before the start runs past midnight; equal times give an empty range.
  static std::shared_ptr<QLTimeOfDayRange> timeOfDayRangeWithStartTime(
      const std::shared_ptr<QLTimeOfDay>& start, const std::shared_ptr<QLTimeOfDay>& end);

  double fullInterval() const override { return QLTimeOfDay::kSecondsPerDay; }
  bool isEmpty() const override { return !(interval() > 0); }
  double duration() const override { return interval(); }
  bool containsDate(Date date) const override;
  QLObjectPtr valueAt(double position) const override;
  QLRangePtr copy() const override { return std::make_shared<QLTimeOfDayRange>(*this); }
  std::string description() const override;
  QLRangeCreator rangeCreator() const override { return creator(); }
  static QLRangeCreator creator();
  static QLRangePtr maxRange();
  static QLRangePtr minRange();
};

class QLDateRange final : public QLClass<QLDateRange, QLRange>, public QLPTemporalRange {
 public:
  static constexpr std::string_view kClassName = "QLDateRange";
  using QLClass::QLClass;
  static std::shared_ptr<QLDateRange> dateRangeWithStartDate(Date start, double duration) {
    return std::make_shared<QLDateRange>(QLDate::make(start), duration);
  }
  static std::shared_ptr<QLDateRange> dateRangeWithStartDate(Date start, Date end) {
    return dateRangeWithStartDate(start, end.timeIntervalSince(start));
  }

  double duration() const override { return interval(); }
  bool containsDate(Date date) const override;
  QLObjectPtr valueAt(double position) const override {
    return QLDate::make(Date::fromSecondsSinceReferenceDate(position));
  }
  QLRangePtr copy() const override { return std::make_shared<QLDateRange>(*this); }
  std::string description() const override;
  QLRangeCreator rangeCreator() const override { return creator(); }
  static QLRangeCreator creator();
  static QLRangePtr maxRange() {
    return dateRangeWithStartDate(Date::distantPast(), Date::distantFuture());
  }
  static QLRangePtr minRange() { return dateRangeWithStartDate(Date::distantPast(), 0.0); }
};

// The interval counts days from the first to the last day; both days are in the range.
class QLCalendarDateRange final : public QLClass<QLCalendarDateRange, QLRange>,
                                  public QLPTemporalRange {
 public:
  static constexpr std::string_view kClassName = "QLCalendarDateRange";
  using QLClass::QLClass;
  QLCalendarDateRange(const QLCalendarDate& start, const QLCalendarDate& end)
      : QLClass(std::make_shared<QLCalendarDate>(start),
                static_cast<double>(start.daysUntil(end))) {}

  // Whole days from the start of the first day to the end of the last, in seconds.
  double duration() const override {
    return isEmpty() ? 0 : (interval() + 1) * QLTimeOfDay::kSecondsPerDay;
  }
  bool containsDate(Date date) const override { return containsCalendarDate(QLCalendarDate(date)); }
  bool containsCalendarDate(const QLCalendarDate& date) const { return containsValue(date); }
  QLObjectPtr valueAt(double position) const override {
    return std::make_shared<QLCalendarDate>(QLCalendarDate::fromDays(position));
  }
  QLRangePtr copy() const override { return std::make_shared<QLCalendarDateRange>(*this); }
  std::string description() const override;
  QLRangeCreator rangeCreator() const override { return creator(); }
  static QLRangeCreator creator();
};

}  // namespace zanthe
