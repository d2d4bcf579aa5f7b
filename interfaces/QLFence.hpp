// QLFence: the older layer's fence record, as the newer layer reads it: its identifier and its
// accuracy class. The full record (geometry, zone, rule) comes with the rule engine.
//
//   std::shared_ptr<const QLFence> fence = tracker->focusedFence().get();
//   bool high = fence->accuracy() == QLFence::kHighAccuracy;
//
// Immutable once made, so it may be shared across threads.
#pragma once

#include <optional>
#include <string>

namespace zanthe {

class QLFence {
 public:
  // The accuracy value of a high-accuracy fence; every other value is a low-accuracy one.
  static constexpr int kHighAccuracy = 1;

  virtual ~QLFence() = default;

  // From the managed-object base; always present on a stored fence.
  virtual std::optional<std::string> ID() const = 0;
  virtual int accuracy() const = 0;
};

}  // namespace zanthe
