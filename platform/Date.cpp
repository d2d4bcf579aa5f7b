#include "platform/Date.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace zanthe {
namespace {

// Days from 1970-01-01 to the given proleptic Gregorian civil date (H. Hinnant's algorithm).
constexpr std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

constexpr Civil civilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {y + (m <= 2), m, d};
}

constexpr bool isLeap(std::int64_t y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

constexpr unsigned daysInMonth(std::int64_t y, unsigned m) {
  constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

bool parseFixed(std::string_view text, std::size_t pos, std::size_t width, int& out) {
  if (pos + width > text.size()) return false;
  for (std::size_t i = pos; i < pos + width; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  std::from_chars(text.data() + pos, text.data() + pos + width, out);
  return true;
}

}  // namespace

std::string Date::utcText() const {
  if (!std::isfinite(secondsSinceReferenceDate)) return "";
  // Whole milliseconds since 1970, truncated towards the past. The time is first rounded to whole
  // microseconds: a time such as -0.998 s is held as a double a hair below itself, and cutting
  // that straight to milliseconds would give one millisecond too early.
  const double unixMillis = std::floor(std::round(unixTime() * 1e6) / 1000.0);
  // Beyond 64-bit milliseconds (some 292 million years) a date has no text, as NaN has none.
  constexpr double kMillisLimit = 9223372036854775808.0;  // 2^63
  if (!(unixMillis >= -kMillisLimit && unixMillis < kMillisLimit)) return "";
  const auto millis = static_cast<std::int64_t>(unixMillis);
  std::int64_t days = millis / 86400000;
  std::int64_t rem = millis % 86400000;
  if (rem < 0) {
    rem += 86400000;
    days -= 1;
  }
  const Civil c = civilFromDays(days);
  const int hour = static_cast<int>(rem / 3600000);
  const int minute = static_cast<int>(rem / 60000 % 60);
  const int second = static_cast<int>(rem / 1000 % 60);
  const int ms = static_cast<int>(rem % 1000);
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02d:%02d:%02d.%03dZ",
                static_cast<long long>(c.year), c.month, c.day, hour, minute, second, ms);
  return buffer;
}

std::optional<Date> Date::fromUtcText(std::string_view text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millis = 0;
  if (!parseFixed(text, 0, 4, year) || text.size() < 20 || text[4] != '-' ||
      !parseFixed(text, 5, 2, month) || text[7] != '-' || !parseFixed(text, 8, 2, day) ||
      text[10] != 'T' || !parseFixed(text, 11, 2, hour) || text[13] != ':' ||
      !parseFixed(text, 14, 2, minute) || text[16] != ':' || !parseFixed(text, 17, 2, second)) {
    return std::nullopt;
  }
  std::size_t pos = 19;
  if (text[pos] == '.') {
    if (!parseFixed(text, pos + 1, 3, millis)) return std::nullopt;
    pos += 4;
  }
  if (pos + 1 != text.size() || text[pos] != 'Z') return std::nullopt;
  if (month < 1 || month > 12 || day < 1 ||
      day > static_cast<int>(daysInMonth(year, static_cast<unsigned>(month))) || hour > 23 ||
      minute > 59 || second > 59) {
    return std::nullopt;
  }
  const std::int64_t days =
      daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  const double unix = static_cast<double>(days) * 86400.0 + hour * 3600.0 + minute * 60.0 + second +
                      millis / 1000.0;
  return Date::fromUnixTime(unix);
}

}  // namespace zanthe
