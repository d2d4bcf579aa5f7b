#include "legacy/infrastructure/utilities/QLDates.hpp"

#include <cmath>
#include <cstdint>

#include "legacy/infrastructure/logging/QLAppendLogToFile.hpp"
#include "legacy/infrastructure/utilities/QLDateText.hpp"
#include "platform/Clock.hpp"
#include "platform/LocalTime.hpp"

namespace zanthe {

Date QLStartOfDayOnDateWithDayOffset(Date date, int days) {
  if (!std::isfinite(date.unixTime())) return date;
  constexpr std::int64_t kDay = 86400;
  const std::int64_t wall = LocalTime::wallTimeOfDate(date);
  const std::int64_t day = (wall >= 0 ? wall : wall - (kDay - 1)) / kDay;
  return LocalTime::dateOfWallTime((day + days) * kDay);
}

Date QLStartOfDayWithOffsetFromToday(int days) {
  return QLStartOfDayOnDateWithDayOffset(Clock::system().now(), days);
}

Date QLStartOfToday() {
  return QLStartOfDayWithOffsetFromToday(0);
}

Date QLStartOfTomorrow() {
  return QLStartOfDayWithOffsetFromToday(1);
}

std::string QLStringFromDateWithTimeZone(Date date, int secondsFromUtc) {
  return QLFormatDate(date, kQLDateTextFormat, secondsFromUtc);
}

std::string QLStringFromDateWithCurrentTimeZone(Date date) {
  return QLFormatDate(date, kQLDateTextFormat);
}

std::string QLDateFormattedFileName(std::string_view prefix, std::string_view extension, Date date,
                                    std::string_view format) {
  std::string name(prefix);
  name += ' ';
  name += QLFormatDate(date, format);
  name += '.';
  name += extension;
  return name;
}

std::string QLDateTimedFileName(std::string_view prefix, std::string_view extension, Date date) {
  return QLDateFormattedFileName(prefix, extension, date, kQLDateTimedFileFormat);
}

void QLLogToDateTimedFileWithPrefix(std::string_view text, Date date, std::string_view prefix) {
  QLAppendLogToFile(QLDateTimedFileName(prefix, "txt", date), text);
}

void QLLogToNowDateTimedFileWithPrefix(std::string_view text, std::string_view prefix) {
  QLLogToDateTimedFileWithPrefix(text, Clock::system().now(), prefix);
}

}  // namespace zanthe
