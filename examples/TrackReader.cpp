/*
 * Turns the text of a CSV track into location fixes in one pass, stopping at the first bad line
 * with a message that gives its number. The helpers cut views out of the caller's text, and each
 * row is checked in full before its fix is added. A successful result holds at least one fix, in
 * time order.
 */
#include "examples/TrackReader.hpp"

#include <array>
#include <charconv>
#include <cmath>

namespace zanthe {
namespace {

// In column order: the size sets how many fields a row needs, and the names go into messages.
constexpr std::array<std::string_view, 6> kFields = {
    "time", "longitude", "latitude", "horizontalAccuracy", "speed", "course"};

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // The '\r' goes too, so lines ending in CRLF read like those ending in LF.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Empty pieces are kept, so "a,,b" gives three parts and "a," gives two. Quotes have no special
// meaning.
std::vector<std::string_view> split(std::string_view line) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const auto comma = line.find(',', start);
    // Without a further comma the length is huge, and substr cuts it to the rest of the line.
    parts.push_back(trim(line.substr(start, comma - start)));
    if (comma == std::string_view::npos) return parts;
    start = comma + 1;
  }
}

bool readNumber(std::string_view text, double& out) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  // The whole field must be consumed, so "12m" is refused; from_chars also accepts "inf" and
  // "nan", which isfinite turns away.
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

}  // namespace

std::expected<std::vector<Location>, std::string> readTrack(std::string_view text) {
  std::vector<Location> fixes;
  std::size_t lineNumber = 0;
  bool sawHeader = false;
  while (!text.empty()) {
    const auto newline = text.find('\n');
    const std::string_view line = trim(text.substr(0, newline));
    text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
    // Counted before blank lines are skipped, so messages match the numbering in an editor.
    ++lineNumber;
    const std::string where = "line " + std::to_string(lineNumber) + ": ";
    if (line.empty()) continue;
    if (!sawHeader) {
      if (line != kTrackHeader) {
        return std::unexpected(where + "expected the header \"" + std::string(kTrackHeader) + "\"");
      }
      sawHeader = true;
      continue;
    }
    const auto parts = split(line);
    if (parts.size() != kFields.size()) {
      return std::unexpected(where + "expected " + std::to_string(kFields.size()) +
                             " fields, found " + std::to_string(parts.size()));
    }
    const auto time = Date::fromUtcText(parts[0]);
    if (!time) {
      return std::unexpected(where + "time \"" + std::string(parts[0]) +
                             "\" is not a UTC time such as 2026-06-01T08:00:00Z");
    }
    std::array<double, 5> values{};
    // Field 0 is the time, so number i lands in values[i - 1]: latitude, field 2, goes to
    // values[1].
    for (std::size_t i = 1; i < parts.size(); ++i) {
      if (!readNumber(parts[i], values[i - 1])) {
        return std::unexpected(where + std::string(kFields[i]) + " \"" + std::string(parts[i]) +
                               "\" is not a number");
      }
    }
    const auto [longitude, latitude, accuracy, speed, course] = values;
    if (longitude < -180 || longitude > 180) {
      return std::unexpected(where + "longitude " + std::string(parts[1]) + " is out of range");
    }
    if (latitude < -90 || latitude > 90) {
      return std::unexpected(where + "latitude " + std::string(parts[2]) + " is out of range");
    }
    if (accuracy < 0) {
      return std::unexpected(where + "horizontalAccuracy " + std::string(parts[3]) +
                             " is negative: a fix without a position does not belong in a track");
    }
    // Just the upper bound is checked: 359.9 and -1 pass, 360 does not.
    if (course >= 360) {
      return std::unexpected(where + "course " + std::string(parts[5]) + " is not below 360");
    }
    // Equal times are accepted.
    if (!fixes.empty() && *time < fixes.back().timestamp) {
      return std::unexpected(where + "time " + std::string(parts[0]) +
                             " is earlier than the fix before it");
    }
    Location fix;
    // The track gives longitude first, the coordinate takes latitude first.
    fix.coordinate = LocationCoordinate2D{latitude, longitude};
    fix.horizontalAccuracy = accuracy;
    fix.speed = speed;
    fix.course = course;
    fix.timestamp = *time;
    fixes.push_back(fix);
  }
  if (!sawHeader) return std::unexpected("the track is empty");
  if (fixes.empty()) return std::unexpected("the track holds no fixes");
  return fixes;
}

}  // namespace zanthe
