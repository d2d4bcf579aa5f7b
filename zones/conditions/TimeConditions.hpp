// The zone conditions that look at the clock: DateRangeCondition (an instant between two dates),
// TimeActiveCondition (a local time-of-day window), DwellTimeCondition (time since the device
// entered the zone) and RetriggerTimeCondition (time since it left). "Now" and the local zone
// come from the evaluation context, so tests inject both.
//
//   TimeActiveCondition office("0900", "1700");
//   office.evaluate(context);  // true strictly between 09:00 and 17:00 local time
//
// A text that does not read never fails decoding (one bad condition must not cost the page its
// other zones): the condition holding it is never met, and `unreadableText()` names it so that
// the zone can say so once.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Date.hpp"
#include "platform/Json.hpp"
#include "zones/conditions/ZoneCondition.hpp"

namespace zanthe {

class DateRangeCondition final : public ZoneCondition {
 public:
  static constexpr std::string_view kStartDateKey = "startDate";
  static constexpr std::string_view kEndDateKey = "endDate";

  // The texts read as "yyyy-MM-dd'T'HH:mm:ssZ" (Gregorian, the offset as +hhmm, +hh:mm or Z);
  // `parseDate` gives the instant.
  static std::optional<Date> parseDate(std::string_view text);

  DateRangeCondition(std::string startDate, std::string endDate);
  // Fails only on a missing or mistyped key; the texts are not checked.
  static DateRangeCondition decode(const json::Decoder& decoder);

  // True when now lies in [start, end], both inclusive, and also when the end is before the start.
  // False whenever a text does not read: a broken range stays shut rather than always open. The
  // context's state is not read.
  bool evaluate(ZoneEvaluationContext& context) const override;
  ConditionCodingKey kind() const override { return ConditionCodingKey::dateRange; }

  // The first of the two texts that does not read, if any.
  std::optional<std::string> unreadableText() const;

  const std::string startDate;
  const std::string endDate;

 private:
  std::optional<Date> start_;
  std::optional<Date> end_;
};

class TimeActiveCondition final : public ZoneCondition {
 public:
  static constexpr std::string_view kStartKey = "start";
  static constexpr std::string_view kEndKey = "end";

  // Reads the text as a whole decimal integer (ASCII digits after an optional sign), the value
  // compared with hours * 100 + minutes of the local time: "0930" and "930" are 09:30, "2400" is
  // the end of the day. Nothing is range-checked; a text that is no integer gives nothing.
  static std::optional<int> parseHourMinute(std::string_view text);

  TimeActiveCondition(std::string start, std::string end);
  // Fails only on a missing or mistyped key; the texts are not checked.
  static TimeActiveCondition decode(const json::Decoder& decoder);

  // Strictly after the start value and strictly before the end value, in the context's time
  // zone. A window whose start is later than its end spans midnight (2200 to 0600 holds at 23:00
  // and at 05:00); one whose start equals its end never holds, nor does one with a text that is
  // no integer.
  bool evaluate(ZoneEvaluationContext& context) const override;
  ConditionCodingKey kind() const override { return ConditionCodingKey::timeActive; }

  // The first of the two texts that is no integer, if any.
  std::optional<std::string> unreadableText() const;

  const std::string start;
  const std::string end;

 private:
  std::optional<int> startValue_;
  std::optional<int> endValue_;
};

class DwellTimeCondition final : public ZoneCondition {
 public:
  static constexpr std::string_view kIntervalKey = "interval";

  explicit DwellTimeCondition(double interval) : interval(interval) {}
  static DwellTimeCondition decode(const json::Decoder& decoder);

  // Without an entry time in the context's state, records now as the entry time and answers
  // false. Otherwise true when more than `interval` seconds (strictly) have passed since entry.
  bool evaluate(ZoneEvaluationContext& context) const override;
  ConditionCodingKey kind() const override { return ConditionCodingKey::dwellTime; }

  const double interval;  // seconds
};

class RetriggerTimeCondition final : public ZoneCondition {
 public:
  static constexpr std::string_view kIntervalKey = "interval";

  explicit RetriggerTimeCondition(double interval) : interval(interval) {}
  static RetriggerTimeCondition decode(const json::Decoder& decoder);

  // True when the state has no exit time, or when at most `interval` seconds (inclusive) have
  // passed since the device left the zone; false once more have passed.
  bool evaluate(ZoneEvaluationContext& context) const override;
  ConditionCodingKey kind() const override { return ConditionCodingKey::retriggerTime; }

  const double interval;  // seconds
};

}  // namespace zanthe
