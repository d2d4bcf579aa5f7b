// LocationProcessMode: how often the location sensor has to deliver positions — continuously, or
// by periodic polling at one of three frequencies. Published by the LocationProcessModeProcessor
// and taken in by the location sensor, the near-geofence suppressor and the starvation detector.
//
//   LocationProcessMode mode = LocationProcessMode::highFrequentUpdate;
//   toString(mode);  // "highFrequentUpdate", the form log lines use
//
// Cases in their order (index 0 to 3); equality and hashing are by case.
#pragma once

#include <ostream>
#include <string_view>

namespace zanthe {

enum class LocationProcessMode {
  lowFrequentUpdate,     // far from every fence, or no zones: poll rarely
  mediumFrequentUpdate,  // poll at medium frequency
  highFrequentUpdate,    // poll often
  continuousUpdate,      // continuous location updates
};

constexpr std::string_view toString(LocationProcessMode mode) {
  switch (mode) {
    case LocationProcessMode::lowFrequentUpdate:
      return "lowFrequentUpdate";
    case LocationProcessMode::mediumFrequentUpdate:
      return "mediumFrequentUpdate";
    case LocationProcessMode::highFrequentUpdate:
      return "highFrequentUpdate";
    case LocationProcessMode::continuousUpdate:
      return "continuousUpdate";
  }
  return "continuousUpdate";
}

inline std::ostream& operator<<(std::ostream& out, LocationProcessMode mode) {
  return out << toString(mode);
}

}  // namespace zanthe
