// QLTimeOfDay and QLCalendarDate: the wall-clock values that daily and calendar ranges span, in
// the Gregorian calendar. A date's time of day is read on the device's clock (LocalTime); a
// calendar date is the UTC day.
//
//   auto nine = QLTimeOfDay::timeOfDayWithHours(9, 30);
//   QLCalendarDate newYear(1, 1, 2027);
//   newYear.daysUntil(QLCalendarDate(1, 2, 2027));  // 31
//
// Plain values. QLTimeOfDay compares by value through `isEqual`; it has an `isDeepEqual` of its
// own but does not declare deep comparison, so deep comparison treats it as a value of unknown
// kind (plain equality, with a log line).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "legacy/rules/objects/QLObject.hpp"
#include "platform/Clock.hpp"
#include "platform/Date.hpp"

namespace zanthe {

class QLTimeOfDay final : public QLClass<QLTimeOfDay>, public QLPComparableValue {
 public:
  static constexpr std::string_view kClassName = "QLTimeOfDay";
  static constexpr std::array<std::string_view, 3> kProperties{"hour", "minute", "second"};
  static constexpr double kSecondsPerDay = 86400;

  QLTimeOfDay(std::uint64_t hour, std::uint64_t minute, std::uint64_t second)
      : hour_(hour), minute_(minute), second_(second) {}
  static std::shared_ptr<QLTimeOfDay> timeOfDayWithHours(std::uint64_t hours,
                                                         std::uint64_t minutes = 0,
                                                         std::uint64_t seconds = 0) {
    return std::make_shared<QLTimeOfDay>(hours, minutes, seconds);
  }
  // Whole seconds past midnight, truncated and clamped to [0, 24:00:00]; NaN counts as 0.
  static std::shared_ptr<QLTimeOfDay> timeOfDayWithSecondsOfDay(double seconds);
  // The time of day the device's clock (LocalTime) shows at `date`.
  static std::shared_ptr<QLTimeOfDay> timeOfDayOfDate(Date date);
  // The time of day (as timeOfDayOfDate) that `clock` shows now, or `seconds` from now
  // (negative for the past); the day wraps, so 23:00:00 plus two hours is 01:00:00.
  static std::shared_ptr<QLTimeOfDay> currentTimeOfDay(const Clock& clock) {
    return timeOfDayOfDate(clock.now());
  }
  static std::shared_ptr<QLTimeOfDay> timeOfDayWithSecondsFromNow(double seconds,
                                                                  const Clock& clock) {
    return timeOfDayOfDate(clock.now().adding(seconds));
  }
  // 00:00:00: every day begins there, so no clock is needed.
  static std::shared_ptr<QLTimeOfDay> startOfCurrentDay() { return timeOfDayWithHours(0); }

  std::uint64_t hour() const { return hour_; }
  std::uint64_t minute() const { return minute_; }
  std::uint64_t second() const { return second_; }
  // Seconds past midnight.
  double secondsPastEpoch() const {
    return static_cast<double>(hour_ * 3600 + minute_ * 60 + second_);
  }

  bool isEqualToTimeOfDay(const QLTimeOfDay& other) const {
    return secondsPastEpoch() == other.secondsPastEpoch();
  }
  bool isEqual(const QLObject& other) const override;
  bool isDeepEqual(const QLObject& other) const { return isEqual(other); }
  int compare(const QLPComparableValue& other) const override;
  double doubleValue() const override { return secondsPastEpoch(); }
  std::string description() const;

  friend struct QLRuleModelNotation;  // reads and writes the notation properties
 private:
  std::uint64_t hour_;
  std::uint64_t minute_;
  std::uint64_t second_;
};

class QLCalendarDate final : public QLClass<QLCalendarDate>, public QLPComparableValue {
 public:
  static constexpr std::string_view kClassName = "QLCalendarDate";
  static constexpr std::array<std::string_view, 3> kProperties{"day", "month", "year"};

  QLCalendarDate(std::int64_t day, std::int64_t month, std::int64_t year)
      : day_(day), month_(month), year_(year) {}
  // The UTC calendar day of `date`.
  explicit QLCalendarDate(Date date);
  // The date `days` after 1970-01-01 (negative before it).
  // REQUIRES: |days| is at most 2^40.
  static QLCalendarDate fromDayNumber(std::int64_t days);
  // As fromDayNumber, for any number of days: truncated towards the past, clamped to ±2^40, NaN as
  // 0.
  static QLCalendarDate fromDays(double days);

  std::int64_t day() const { return day_; }
  std::int64_t month() const { return month_; }
  std::int64_t year() const { return year_; }
  // Days since 1970-01-01 (proleptic Gregorian).
  std::int64_t dayNumber() const;
  QLCalendarDate dateByDayOffset(std::int64_t days) const {
    return fromDayNumber(dayNumber() + days);
  }
  std::int64_t daysUntil(const QLCalendarDate& other) const {
    return other.dayNumber() - dayNumber();
  }
  bool isBefore(const QLCalendarDate& other) const { return dayNumber() < other.dayNumber(); }
  bool isOnOrBefore(const QLCalendarDate& other) const { return dayNumber() <= other.dayNumber(); }
  bool isOnOrAfter(const QLCalendarDate& other) const { return dayNumber() >= other.dayNumber(); }
  // Midnight UTC at the start of the day.
  Date date() const;
  double secondsPastEpoch() const { return date().secondsSinceReferenceDate; }

  bool isEqualToDate(const QLCalendarDate& other) const { return dayNumber() == other.dayNumber(); }
  bool isEqual(const QLObject& other) const override;
  int compare(const QLPComparableValue& other) const override;
  double doubleValue() const override { return static_cast<double>(dayNumber()); }
  std::string description() const;

  friend struct QLRuleModelNotation;  // reads and writes the notation properties
 private:
  std::int64_t day_;
  std::int64_t month_;
  std::int64_t year_;
};

}  // namespace zanthe
