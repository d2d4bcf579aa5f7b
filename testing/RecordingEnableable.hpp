// RecordingEnableable: an object switched on by requirement tokens (the real QLRequirement of
// QLEnablementAccess) that writes down every switch, standing in for a sensor or a tracker.
//
//   auto sensor = std::make_shared<RecordingEnableable>();
//   auto token = sensor->requireEnablement();          // sensor->on, switches {true}
//   EXPECT_EQ(sensor->access().heldCount(), 1u);
//
// Not thread-safe: for tests that switch it from one thread.
#pragma once

#include <vector>

#include "interfaces/QLEnablementAccess.hpp"

namespace zanthe {

struct RecordingEnableable final : QLEnablementAccess {
  bool enabled() const override { return on; }
  void setEnabled(bool enabled) override {
    on = enabled;
    switches.push_back(enabled);
  }

  bool on = false;
  std::vector<bool> switches;  // every setEnabled, in order
};

}  // namespace zanthe
