#include "legacy/engine/QLDatedLogFiles.hpp"

#include "legacy/infrastructure/logging/QLAppendLogToFile.hpp"
#include "legacy/infrastructure/utilities/QLDates.hpp"

namespace zanthe {

std::string QLDatedFileName(std::string_view prefix, Date date) {
  return QLDateFormattedFileName(prefix, kQLDatedFileExtension, date, kQLDatedFileFormat);
}

bool QLLogToDatedFileWithPrefix(std::string_view prefix, std::string_view text, Date date) {
  return QLAppendLogToFile(QLDatedFileName(prefix, date), text);
}

bool QLLogToNowDatedFileWithPrefix(std::string_view prefix, std::string_view text,
                                   const Clock& clock) {
  return QLLogToDatedFileWithPrefix(prefix, text, clock.now());
}

}  // namespace zanthe
