#include "legacy/infrastructure/utilities/QLDates.hpp"

#include <cmath>
#include <ctime>

#include "legacy/infrastructure/logging/QLAppendLogToFile.hpp"
#include "legacy/infrastructure/utilities/QLDateText.hpp"
#include "platform/Clock.hpp"

namespace zanthe {

Date QLStartOfDayOnDateWithDayOffset(Date date, int days) {
  const double unix = date.unixTime();
  if (!std::isfinite(unix)) return date;
  const auto t = static_cast<std::time_t>(std::floor(unix));
  std::tm tm{};
  if (!::localtime_r(&t, &tm)) return date;
  tm.tm_hour = 0;
  tm.tm_min = 0;
  tm.tm_sec = 0;
  tm.tm_mday += days;
  tm.tm_isdst = -1;  // whatever holds at that midnight
  const std::time_t start = std::mktime(&tm);
  if (start == static_cast<std::time_t>(-1)) return date;
  return Date::fromUnixTime(static_cast<double>(start));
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
