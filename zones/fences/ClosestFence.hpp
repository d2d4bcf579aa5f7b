// ClosestFence: the summary of the focused fence that the signal nodes pass between them: which
// fence, its accuracy class, how far the device is from it, and how accurate that fix was.
//
//   ClosestFence summary = ClosestFence::none();
//   summary == ClosestFence::none();  // every field compared exactly
#pragma once

#include <limits>
#include <string>

#include "platform/Location.hpp"

namespace zanthe {

struct ClosestFence {
  enum class FenceAccuracy { low, high, unknown };

  std::string fenceID;
  FenceAccuracy fenceAccuracy = FenceAccuracy::unknown;
  double distance = std::numeric_limits<double>::max();        // metres
  double locationAccuracy = kLocationAccuracyThreeKilometers;  // metres

  // No focused fence: "", unknown, the largest finite double, the three-kilometre accuracy.
  static ClosestFence none() { return ClosestFence{}; }

  bool operator==(const ClosestFence&) const = default;
};

}  // namespace zanthe
