// The zone conditions that look at the clock: DateRangeCondition (an instant between two dates),
// TimeActiveCondition (a local time-of-day window), DwellTimeCondition (time since the device
// entered the zone) and RetriggerTimeCondition (time since it left). "Now" and the local zone
// come from the evaluation context, so tests inject both.
//
//   auto office = TimeActiveCondition::make("0900", "1700").value();
//   office.evaluate(context);  // true strictly between 09:00 and 17:00 local time
#pragma once

#include <expected>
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

  // The texts must read as "yyyy-MM-dd'T'HH:mm:ssZ" (Gregorian, the offset as +hhmm, +hh:mm or
  // Z); `parseDate` gives the instant. A text that does not read is a decoding error, so a broken
  // range never decodes into one that is always open.
  static std::optional<Date> parseDate(std::string_view text);
  // Fails with a message naming the text that does not read.
  static std::expected<DateRangeCondition, std::string> make(std::string startDate,
                                                             std::string endDate);
  static DateRangeCondition decode(const json::Decoder& decoder);

  // True when now lies in [start, end], both inclusive, and also when the end is before the start.
  // The context's state is not read.
  bool evaluate(ZoneEvaluationContext& context) const override;
  ConditionCodingKey kind() const override { return ConditionCodingKey::dateRange; }

  const std::string startDate;
  const std::string endDate;

 private:
  DateRangeCondition(std::string startDate, std::string endDate, Date start, Date end)
      : startDate(std::move(startDate)), endDate(std::move(endDate)), start_(start), end_(end) {}
  Date start_;
  Date end_;
};

class TimeActiveCondition final : public ZoneCondition {
 public:
  static constexpr std::string_view kStartKey = "start";
  static constexpr std::string_view kEndKey = "end";

  // Reads four ASCII digits "HHmm", hours 00 to 23 and minutes 00 to 59, as hours * 100 + minutes.
  static std::optional<int> parseHourMinute(std::string_view text);
  static std::expected<TimeActiveCondition, std::string> make(std::string start, std::string end);
  // Fails as data corrupted when "start" or "end" is not a valid "HHmm" text.
  static TimeActiveCondition decode(const json::Decoder& decoder);

  // Strictly after the start minute and strictly before the end minute, in the context's time
  // zone. A window whose start is later than its end spans midnight (2200 to 0600 holds at 23:00
  // and at 05:00); one whose start equals its end never holds.
  bool evaluate(ZoneEvaluationContext& context) const override;
  ConditionCodingKey kind() const override { return ConditionCodingKey::timeActive; }

  const std::string start;
  const std::string end;

 private:
  TimeActiveCondition(std::string start, std::string end, int startValue, int endValue)
      : start(std::move(start)),
        end(std::move(end)),
        startValue_(startValue),
        endValue_(endValue) {}
  int startValue_;
  int endValue_;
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
