#include "zones/conditions/TimeConditions.hpp"

#include <charconv>
#include <system_error>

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

DateRangeCondition::DateRangeCondition(std::string startDate, std::string endDate)
    : startDate(std::move(startDate)),
      endDate(std::move(endDate)),
      start_(parseDate(this->startDate)),
      end_(parseDate(this->endDate)) {}

DateRangeCondition DateRangeCondition::decode(const json::Decoder& decoder) {
  auto container = decoder.keyed();
  auto startDate = container.decode<std::string>(kStartDateKey);
  auto endDate = container.decode<std::string>(kEndDateKey);
  return DateRangeCondition(std::move(startDate), std::move(endDate));
}

std::optional<std::string> DateRangeCondition::unreadableText() const {
  if (!start_) return startDate;
  if (!end_) return endDate;
  return std::nullopt;
}

bool DateRangeCondition::evaluate(ZoneEvaluationContext& context) const {
  if (!start_ || !end_) return false;
  if (*end_ < *start_) return true;
  const Date now = context.clock().now();
  return *start_ <= now && now <= *end_;
}

std::optional<int> TimeActiveCondition::parseHourMinute(std::string_view text) {
  // from_chars reads ASCII digits whatever the locale; it takes a '-' but no '+'.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  }
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

TimeActiveCondition::TimeActiveCondition(std::string start, std::string end)
    : start(std::move(start)),
      end(std::move(end)),
      startValue_(parseHourMinute(this->start)),
      endValue_(parseHourMinute(this->end)) {}

TimeActiveCondition TimeActiveCondition::decode(const json::Decoder& decoder) {
  auto container = decoder.keyed();
  auto start = container.decode<std::string>(kStartKey);
  auto end = container.decode<std::string>(kEndKey);
  return TimeActiveCondition(std::move(start), std::move(end));
}

std::optional<std::string> TimeActiveCondition::unreadableText() const {
  if (!startValue_) return start;
  if (!endValue_) return end;
  return std::nullopt;
}

bool TimeActiveCondition::evaluate(ZoneEvaluationContext& context) const {
  if (!startValue_ || !endValue_) return false;
  const int startValue = *startValue_;
  const int endValue = *endValue_;
  const int now = context.timeZone().hourMinute(context.clock().now());
  if (startValue < endValue) return startValue < now && now < endValue;
  if (startValue > endValue) return startValue < now || now < endValue;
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
