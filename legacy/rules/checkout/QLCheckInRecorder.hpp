// QLCheckInRecorder: where the check-in action and the check-out manager record a fence check-in
// and its check-out: the stored pending event and the notifications posted to the event API. The
// trigger-notification side implements it.
//
//   if (auto saved = recorder->storePendingEvent(pending); !saved) { /* keep and retry */ }
//   recorder->postCheckIn(pending);
//   recorder->checkOut(exit, pending);  // posts the exit, then drops the stored pending event
//
// An implementation must:
// - storePendingEvent: persist the pending check-in under its `checkInId` (storing the same id
//   again replaces it) and say whether it is durably saved;
// - storedPendingEvents: give every stored pending check-in, each rebuilt or the error that kept
//   it from being rebuilt (a record that fails stays stored);
// - postCheckIn: post the entry notification of the check-in (chain id `checkInId`), retrying
//   on its own until the event API has it;
// - checkOut: post the exit notification under the same chain id and, once that is stored for
//   posting, remove the pending event.
// Called from the engine's queue and the check-out manager's callers; must be thread-safe.
#pragma once

#include <expected>
#include <vector>

#include "legacy/rules/checkout/QLPendingCheckIn.hpp"
#include "platform/Error.hpp"

namespace zanthe {

class QLCheckInRecorder {
 public:
  virtual ~QLCheckInRecorder() = default;

  virtual std::expected<void, Error> storePendingEvent(const QLPendingCheckIn& pending) = 0;
  virtual std::vector<std::expected<QLPendingCheckIn, Error>> storedPendingEvents() = 0;
  virtual void postCheckIn(const QLPendingCheckIn& pending) = 0;
  virtual void checkOut(const QLFenceExit& exit, const QLPendingCheckIn& pending) = 0;
};

}  // namespace zanthe
