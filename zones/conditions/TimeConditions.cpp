#include "zones/conditions/TimeConditions.hpp"

#include "zones/ZoneEvaluationContext.hpp"

namespace zanthe {
namespace {

// Reads `width` ASCII digits at `pos`; the process locale plays no part.
bool readDigits(std::string_view text, std::size_t pos, std::size_t width, int& out) {
  if (pos + width > text.size()) return false;
  int value = 0;
  for (std::size_t i = pos; i < pos + width; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  out = value;
  return true;
}

// Parses "+hhmm", "-hhmm", "+hh:mm", "-hh:mm" or "Z" into seconds east of UTC.
bool readOffset(std::string_view text, int& seconds) {
  if (text == "Z") {
    seconds = 0;
    return true;
  }
  if (text.size() != 5 && text.size() != 6) return false;
  if (text[0] != '+' && text[0] != '-') return false;
  int hours = 0;
  int minutes = 0;
  const std::size_t minutesAt = text.size() == 6 ? 4 : 3;
  if (text.size() == 6 && text[3] != ':') return false;
  if (!readDigits(text, 1, 2, hours) || !readDigits(text, minutesAt, 2, minutes)) return false;
  if (hours > 23 || minutes > 59) return false;
  seconds = (hours * 3600 + minutes * 60) * (text[0] == '-' ? -1 : 1);
  return true;
}

}  // namespace

std::optional<Date> DateRangeCondition::parseDate(std::string_view text) {
  // yyyy-MM-ddTHH:mm:ss, read as UTC by Date (POSIX digits, Gregorian calendar, every field range
  // checked), then moved by the text's own offset.
  constexpr std::size_t kLocalPartLength = 19;
  int offset = 0;
  if (text.size() <= kLocalPartLength || !readOffset(text.substr(kLocalPartLength), offset)) {
    return std::nullopt;
  }
  const auto local = Date::fromUtcText(std::string(text.substr(0, kLocalPartLength)) + "Z");
  if (!local) return std::nullopt;
  return local->adding(-offset);
}

std::expected<DateRangeCondition, std::string> DateRangeCondition::make(std::string startDate,
                                                                        std::string endDate) {
  const auto start = parseDate(startDate);
  if (!start) return std::unexpected("Unreadable start date " + startDate);
  const auto end = parseDate(endDate);
  if (!end) return std::unexpected("Unreadable end date " + endDate);
  return DateRangeCondition(std::move(startDate), std::move(endDate), *start, *end);
}

DateRangeCondition DateRangeCondition::decode(const json::Decoder& decoder) {
  auto container = decoder.keyed();
  auto startDate = container.decode<std::string>(kStartDateKey);
  auto endDate = container.decode<std::string>(kEndDateKey);
  auto condition = make(std::move(startDate), std::move(endDate));
  if (!condition) throw container.dataCorrupted(condition.error());
  return std::move(*condition);
}

bool DateRangeCondition::evaluate(ZoneEvaluationContext& context) const {
  if (end_ < start_) return true;
  const Date now = context.clock().now();
  return start_ <= now && now <= end_;
}

std::optional<int> TimeActiveCondition::parseHourMinute(std::string_view text) {
  int hours = 0;
  int minutes = 0;
  if (text.size() != 4 || !readDigits(text, 0, 2, hours) || !readDigits(text, 2, 2, minutes)) {
    return std::nullopt;
  }
  if (hours > 23 || minutes > 59) return std::nullopt;
  return hours * 100 + minutes;
}

std::expected<TimeActiveCondition, std::string> TimeActiveCondition::make(std::string start,
                                                                          std::string end) {
  const auto startValue = parseHourMinute(start);
  if (!startValue) return std::unexpected("Unreadable time of day " + start);
  const auto endValue = parseHourMinute(end);
  if (!endValue) return std::unexpected("Unreadable time of day " + end);
  return TimeActiveCondition(std::move(start), std::move(end), *startValue, *endValue);
}

TimeActiveCondition TimeActiveCondition::decode(const json::Decoder& decoder) {
  auto container = decoder.keyed();
  auto start = container.decode<std::string>(kStartKey);
  auto end = container.decode<std::string>(kEndKey);
  auto condition = make(std::move(start), std::move(end));
  if (!condition) throw container.dataCorrupted(condition.error());
  return std::move(*condition);
}

bool TimeActiveCondition::evaluate(ZoneEvaluationContext& context) const {
  const int now = context.timeZone().hourMinute(context.clock().now());
  if (startValue_ < endValue_) return startValue_ < now && now < endValue_;
  if (startValue_ > endValue_) return startValue_ < now || now < endValue_;
  return false;
}

DwellTimeCondition DwellTimeCondition::decode(const json::Decoder& decoder) {
  auto container = decoder.keyed();
  return DwellTimeCondition(container.decode<double>(kIntervalKey));
}

bool DwellTimeCondition::evaluate(ZoneEvaluationContext& context) const {
  const Date now = context.clock().now();
  if (!context.state.dateEnteredZone) {
    context.state.dateEnteredZone = now;
    return false;
  }
  return now.timeIntervalSince(*context.state.dateEnteredZone) > interval;
}

RetriggerTimeCondition RetriggerTimeCondition::decode(const json::Decoder& decoder) {
  auto container = decoder.keyed();
  return RetriggerTimeCondition(container.decode<double>(kIntervalKey));
}

bool RetriggerTimeCondition::evaluate(ZoneEvaluationContext& context) const {
  if (!context.state.dateLeftZone) return true;
  const double elapsed = context.clock().now().timeIntervalSince(*context.state.dateLeftZone);
  return !(interval < elapsed);
}

}  // namespace zanthe
