// AccuracySuppression: the near-geofence suppressor's decision — whether suppression is active and
// which accuracy (metres) it asks for while it is. The graph copies it into the accuracy modifier,
// the process mode processor and both fence trackers.
//
//   AccuracySuppression off = AccuracySuppression::inactive();  // (false, 3000)
//   AccuracySuppression fine{true, 5.0};
#pragma once

#include <ostream>

#include "platform/Location.hpp"

namespace zanthe {

struct AccuracySuppression {
  bool isActivated = false;
  double suppressionAccuracy = kLocationAccuracyThreeKilometers;  // metres

  // What every consumer holds before the suppressor's first decision.
  static constexpr AccuracySuppression inactive() { return {}; }

  bool operator==(const AccuracySuppression&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const AccuracySuppression& s) {
  return out << "(" << (s.isActivated ? "true" : "false") << ", " << s.suppressionAccuracy << ")";
}

}  // namespace zanthe
