// Dated log files: texts appended to one file per local day below the application's Documents
// directory, such as the uncaught-exception log.
//
//   QLDatedFileName("QLExceptionLog", date);             // "QLExceptionLog (27-12-2026).txt"
//   QLLogToNowDatedFileWithPrefix("QLExceptionLog", text);  // appended to today's file
//
// The day is the local day of the date (the process's time zone, TZ). Appends go through
// QLAppendLogToFile: a day's file is created 0600 in a 0700 folder and never replaced, only
// appended to. Thread-safe; no queue is involved, so the crash path may use it.
#pragma once

#include <string>
#include <string_view>

#include "platform/Clock.hpp"
#include "platform/Date.hpp"

namespace zanthe {

inline constexpr const char* kQLDatedFileFormat = "(dd-MM-yyyy)";
inline constexpr const char* kQLDatedFileExtension = "txt";

// "<prefix> (dd-MM-yyyy).txt" for the local day of `date`.
std::string QLDatedFileName(std::string_view prefix, Date date);

// Appends `text` to the file QLDatedFileName(prefix, date); false when it could not be written.
bool QLLogToDatedFileWithPrefix(std::string_view prefix, std::string_view text, Date date);
bool QLLogToNowDatedFileWithPrefix(std::string_view prefix, std::string_view text,
                                   const Clock& clock = Clock::system());

}  // namespace zanthe
