/*
 * Turns the string map of a sync push into circles, one index at a time. A value first passes a
 * strict number parser, then the checks on sign and range, and an index that fails one of them
 * yields no circle. Calls share no state, so a fault in one index leaves the others readable.
 */
#include "zones/pagination/PushArea.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

#include <fmt/format.h>

namespace zanthe {
namespace {

enum class NumberStatus { ok, notANumber, notFinite };

// A decimal number in the POSIX form ("-12.5", "1e3"), the whole text and nothing else:
// no grouping, no leading '+' or blanks, whatever the process locale is.
NumberStatus readNumber(const std::string& text, double& value) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::general);
  // from_chars stops at the first character it cannot use, so "1,000" stops at the comma. Empty
  // text needs its own test because there stop equals end.
  if (text.empty() || stop != end) return NumberStatus::notANumber;
  // "1e400" is consumed whole and shows only in the error code; "inf" and "nan" parse without an
  // error and are caught by isfinite.
  if (error == std::errc::result_out_of_range || !std::isfinite(value)) {
    return NumberStatus::notFinite;
  }
  if (error != std::errc()) return NumberStatus::notANumber;
  return NumberStatus::ok;
}

// Outside input going into a log line: keep it short.
std::string quoted(const std::string& text) {
  constexpr std::size_t kLimit = 40;
  return "\"" + (text.size() > kLimit ? text.substr(0, kLimit) + "..." : text) + "\"";
}

}  // namespace

bool isPushAreaData(const PushAreaData& data) {
  for (int index = kPushAreaIndexMin; index <= kPushAreaIndexMax; ++index) {
    const std::string suffix = std::to_string(index);
    for (const auto prefix :
         {kPushAreaMeanLonPrefix, kPushAreaMeanLatPrefix, kPushAreaRadiusPrefix}) {
      // One key is enough, so true does not promise a circle from readPushArea.
      if (data.contains(std::string(prefix) + suffix)) return true;
    }
  }
  return false;
}

// Values are read in the order longitude, latitude, radius and the first fault ends the read, so
// an index gives at most one warning. `warn` may be empty; calling an empty std::function would
// throw.
std::optional<GeoCircle> readPushArea(const PushAreaData& data, int index,
                                      const std::function<void(const std::string&)>& warn) {
  const std::string suffix = std::to_string(index);
  const std::string keys[] = {std::string(kPushAreaMeanLonPrefix) + suffix,
                              std::string(kPushAreaMeanLatPrefix) + suffix,
                              std::string(kPushAreaRadiusPrefix) + suffix};
  double values[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    const auto found = data.find(keys[i]);
    if (found == data.end()) return std::nullopt;
    switch (readNumber(found->second, values[i])) {
      case NumberStatus::ok:
        break;
      case NumberStatus::notANumber:
        if (warn) {
          warn("Ignoring sync area " + suffix + ": " + keys[i] + " " + quoted(found->second) +
               " is not a number");
        }
        return std::nullopt;
      case NumberStatus::notFinite:
        if (warn) {
          warn("Ignoring sync area " + suffix + ": " + keys[i] + " " + quoted(found->second) +
               " is not finite");
        }
        return std::nullopt;
    }
  }
  const double longitude = values[0];
  const double latitude = values[1];
  const double radius = values[2];
  // Tested before the ranges, so radius 0 with latitude 95 is dropped without a warning.
  if (!(radius > 0)) return std::nullopt;
  if (longitude < -180 || longitude > 180 || latitude < -90 || latitude > 90 ||
      radius > kMaximumPushAreaRadius) {
    if (warn) {
      warn(fmt::format(
          "Ignoring sync area {}: longitude {}, latitude {} or radius {} is out of range", suffix,
          longitude, latitude, radius));
    }
    return std::nullopt;
  }
  return GeoCircle(GeoPoint(longitude, latitude), radius);
}

}  // namespace zanthe
