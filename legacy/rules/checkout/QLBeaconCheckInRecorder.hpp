// QLBeaconCheckInRecorder: where the check-in action records a beacon check-in (the stored
// pending event and the entry notification) and the beacon check-out manager finds the stored
// beacon check-ins and records their check-outs. The trigger-notification side implements it.
//
//   if (auto saved = recorder->recordBeaconCheckIn(pending); !saved) { /* keep and retry */ }
//   recorder->postBeaconCheckIn(pending);  // a check-in that awaits no check-out
//   for (auto& record : recorder->storedPendingBeaconEvents()) { ... }
//   recorder->checkOut(lost, pending);  // posts the exit, then drops the stored pending event
//
// An implementation must:
// - storePendingBeaconEvent: persist the pending beacon check-in under its `checkInId` (storing
//   the same id again replaces it) and say whether it is durably saved;
// - postBeaconCheckIn: post the entry notification (a beacon detection with the check-in's
//   proximity, chain id `checkInId`), retrying on its own until the event API has it;
// - recordBeaconCheckIn: store the pending check-in and its entry notification together (both or
//   neither) and post the entry only once both are stored; on failure nothing is posted (the
//   default stores the pending event, then posts);
// - storedPendingBeaconEvents: give every stored pending beacon check-in, and no fence record,
//   each rebuilt or the error that kept it from being rebuilt (a record that fails stays stored);
// - checkOut: post the exit notification under the check-in's chain id (`checkInId`) and, once
//   that is stored for posting, remove the pending event.
// Called from the engine's queue and the sensors queue; must be thread-safe.
#pragma once

#include <expected>
#include <vector>

#include "legacy/rules/checkout/QLPendingBeaconCheckIn.hpp"
#include "platform/Error.hpp"

namespace zanthe {

class QLBeaconCheckInRecorder {
 public:
  virtual ~QLBeaconCheckInRecorder() = default;

  virtual std::expected<void, Error> storePendingBeaconEvent(
      const QLPendingBeaconCheckIn& pending) = 0;
  virtual void postBeaconCheckIn(const QLPendingBeaconCheckIn& pending) = 0;
  virtual std::expected<void, Error> recordBeaconCheckIn(const QLPendingBeaconCheckIn& pending) {
    auto saved = storePendingBeaconEvent(pending);
    if (saved) postBeaconCheckIn(pending);
    return saved;
  }

  virtual std::vector<std::expected<QLPendingBeaconCheckIn, Error>> storedPendingBeaconEvents() = 0;
  virtual void checkOut(const QLBeaconLost& lost, const QLPendingBeaconCheckIn& pending) = 0;
};

}  // namespace zanthe
