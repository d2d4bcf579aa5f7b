// Day boundaries, date text and dated file names of the older layer. Local dates follow the
// process's time zone (TZ) with the Gregorian calendar.
//
//   Date midnight = QLStartOfDayOnDateWithDayOffset(now, 1);   // start of tomorrow
//   QLDateTimedFileName("Engine", "txt", date);               // "Engine (24-12-2026@17.34.30).txt"
//   QLLogToNowDateTimedFileWithPrefix("started\n", "Engine");  // appended in Documents
//
// Thread-safe.
#pragma once

#include <string>
#include <string_view>

#include "platform/Date.hpp"

namespace zanthe {

inline constexpr const char* kQLDateTimedFileFormat = "(dd-MM-yyyy@HH.mm.ss)";
inline constexpr const char* kQLDateTextFormat = "yyyy-MM-dd'T'HH:mm";

// The start of the local day of `date`, moved by whole calendar days (so across a change of
// daylight-saving time a day is 23 or 25 hours long). Where midnight repeats, the first of the
// two; where a change skips it, the instant of the change.
Date QLStartOfDayOnDateWithDayOffset(Date date, int days);
Date QLStartOfDayWithOffsetFromToday(int days);
Date QLStartOfToday();
Date QLStartOfTomorrow();

// "yyyy-MM-dd'T'HH:mm" at a fixed offset from UTC, or in the local time zone.
std::string QLStringFromDateWithTimeZone(Date date, int secondsFromUtc);
std::string QLStringFromDateWithCurrentTimeZone(Date date);

// prefix, a blank, the date in `format` (local time), a point and the extension.
std::string QLDateFormattedFileName(std::string_view prefix, std::string_view extension, Date date,
                                    std::string_view format);
// With the format "(dd-MM-yyyy@HH.mm.ss)".
std::string QLDateTimedFileName(std::string_view prefix, std::string_view extension, Date date);

// Appends `text` to the Documents file QLDateTimedFileName(prefix, "txt", date).
void QLLogToDateTimedFileWithPrefix(std::string_view text, Date date, std::string_view prefix);
void QLLogToNowDateTimedFileWithPrefix(std::string_view text, std::string_view prefix);

}  // namespace zanthe
