#include "legacy/infrastructure/utilities/QLDateText.hpp"

#include <fmt/format.h>
#include <cmath>
#include <ctime>

namespace zanthe {

std::string QLFormatDate(Date date, std::string_view pattern, std::optional<int> secondsFromUtc) {
  const double unix = date.unixTime();
  if (!std::isfinite(unix) || std::fabs(unix) > 1e15) return "";
  std::time_t t = static_cast<std::time_t>(std::floor(unix));
  std::tm tm{};
  if (secondsFromUtc) {
    t += *secondsFromUtc;
    if (!::gmtime_r(&t, &tm)) return "";
  } else if (!::localtime_r(&t, &tm)) {
    return "";
  }
  std::string out;
  for (std::size_t i = 0; i < pattern.size();) {
    auto starts = [&](std::string_view token) { return pattern.substr(i, token.size()) == token; };
    if (pattern[i] == '\'') {
      const auto end = pattern.find('\'', i + 1);
      if (end == i + 1) {
        out += '\'';
      } else {
        out += pattern.substr(i + 1, end == std::string_view::npos ? end : end - i - 1);
      }
      if (end == std::string_view::npos) break;
      i = end + 1;
    } else if (starts("yyyy")) {
      out += fmt::format("{:04}", tm.tm_year + 1900);
      i += 4;
    } else if (starts("MM")) {
      out += fmt::format("{:02}", tm.tm_mon + 1);
      i += 2;
    } else if (starts("dd")) {
      out += fmt::format("{:02}", tm.tm_mday);
      i += 2;
    } else if (starts("HH")) {
      out += fmt::format("{:02}", tm.tm_hour);
      i += 2;
    } else if (starts("mm")) {
      out += fmt::format("{:02}", tm.tm_min);
      i += 2;
    } else if (starts("ss")) {
      out += fmt::format("{:02}", tm.tm_sec);
      i += 2;
    } else {
      out += pattern[i++];
    }
  }
  return out;
}

}  // namespace zanthe
