#include "legacy/infrastructure/utilities/QLClassUtilities.hpp"

#include <cstdint>

namespace zanthe {

const QLRuntimeClass* QLClosestAncestorOfClass(std::span<const QLRuntimeClass* const> candidates,
                                               const QLRuntimeClass* cls) {
  const QLRuntimeClass* best = nullptr;
  std::int64_t bestSteps = -1;
  for (const QLRuntimeClass* candidate : candidates) {
    const std::int64_t steps = QLClassInheritanceStepCount(candidate, cls);
    if (steps == 0) return cls;
    if (steps > 0 && (bestSteps < 0 || steps < bestSteps)) {
      best = candidate;
      bestSteps = steps;
    }
  }
  return best;
}

}  // namespace zanthe
