// TrackReader: reads a recorded track, a CSV file with the header
// "time,longitude,latitude,horizontalAccuracy,speed,course" and one fix per line, into locations.
// Times are UTC texts ("2026-06-01T08:00:00Z"); numbers use a dot, whatever the locale; -1 marks
// a speed or course the device did not have.
//
//   auto track = readTrack(text);
//   if (!track) std::cerr << track.error();  // "line 7: latitude 95 is out of range"
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Location.hpp"

namespace zanthe {

inline constexpr std::string_view kTrackHeader =
    "time,longitude,latitude,horizontalAccuracy,speed,course";

// Fails with a message naming the line and the field at fault. Blank lines are skipped; the
// fixes must be in time order.
std::expected<std::vector<Location>, std::string> readTrack(std::string_view text);

}  // namespace zanthe
