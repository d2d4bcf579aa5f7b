// Date: a point in time as seconds since 2001-01-01T00:00:00Z, the epoch of every stored date.
//
//   Date d = Date::fromUtcText("2020-05-01T12:00:00.000Z").value();
//   d.utcText();  // "2020-05-01T12:00:00.000Z"
//
// Machine texts are printed and parsed in the POSIX locale with the Gregorian calendar in UTC,
// whatever the process locale is.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace zanthe {

struct Date {
  // Seconds between 1970-01-01T00:00:00Z and 2001-01-01T00:00:00Z.
  static constexpr double kReferenceDateUnixSeconds = 978307200.0;

  double secondsSinceReferenceDate = 0;

  static constexpr Date fromSecondsSinceReferenceDate(double s) { return Date{s}; }
  static constexpr Date fromUnixTime(double s) { return Date{s - kReferenceDateUnixSeconds}; }
  static constexpr Date distantPast() { return Date{-63114076800.0}; }
  static constexpr Date distantFuture() { return Date{63113904000.0}; }

  constexpr double unixTime() const {
    return secondsSinceReferenceDate + kReferenceDateUnixSeconds;
  }
  constexpr Date adding(double seconds) const { return Date{secondsSinceReferenceDate + seconds}; }
  // Seconds from `other` to this date (positive when this date is later).
  constexpr double timeIntervalSince(Date other) const {
    return secondsSinceReferenceDate - other.secondsSinceReferenceDate;
  }

  // "yyyy-MM-dd'T'HH:mm:ss.SSS'Z'", milliseconds truncated (never rounded up); "" for NaN, the
  // infinities and dates beyond 64-bit milliseconds.
  std::string utcText() const;
  // Parses "yyyy-MM-dd'T'HH:mm:ss.SSS'Z'" and "yyyy-MM-dd'T'HH:mm:ss'Z'". Nothing for any other
  // form, an out-of-range field or a trailing character.
  static std::optional<Date> fromUtcText(std::string_view text);

  constexpr auto operator<=>(const Date&) const = default;
};

}  // namespace zanthe
