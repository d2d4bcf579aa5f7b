// QLFormatDate: a date written with a small date-format pattern, in the local time zone or at a
// fixed offset from UTC. The pattern letters understood are yyyy (year), MM (month), dd (day),
// HH (hour, 24-hour clock), mm (minute), ss (second), each zero-padded; text in single quotes is
// copied as is ('' is one quote) and every other character stands for itself.
//
//   QLFormatDate(date, "(dd-MM-yyyy@HH.mm.ss)");        // "(24-12-2026@17.34.30)", local time
//   QLFormatDate(date, "yyyy-MM-dd'T'HH:mm", 3600);     // at UTC+01:00
//
// Local time follows the process's time zone (TZ) at the moment of the call. Thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Date.hpp"

namespace zanthe {

// Empty for a date that is not finite or beyond the calendar the C library can represent.
std::string QLFormatDate(Date date, std::string_view pattern,
                         std::optional<int> secondsFromUtc = std::nullopt);

}  // namespace zanthe
