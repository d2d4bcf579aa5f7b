// QLCheckInRecorder: where the check-in action and the check-out manager record a fence check-in
// and its check-out: the stored pending event and the notifications posted to the event API. The
// trigger-notification side implements it.
//
//   if (auto saved = recorder->recordCheckIn(pending); !saved) { /* keep and retry */ }
//   recorder->postCheckIn(pending);  // a check-in that awaits no check-out: the entry alone
//   recorder->checkOut(exit, pending);  // posts the exit, then drops the stored pending event
//
// An implementation must:
// - storePendingEvent: persist the pending check-in under its `checkInId` (storing the same id
//   again replaces it) and say whether it is durably saved;
// - storedPendingEvents: give every stored pending check-in, each rebuilt or the error that kept
//   it from being rebuilt (a record that fails stays stored);
// - postCheckIn: post the entry notification of the check-in (chain id `checkInId`), retrying
//   on its own until the event API has it;
// - recordCheckIn: store the pending check-in and its entry notification together, so that a
//   process ended at any moment leaves both or neither, and post the entry only once both are
//   stored; on failure nothing is posted. The default stores the pending event, then posts; an
//   implementation whose store can hold both in one transaction does so;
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
  virtual std::expected<void, Error> recordCheckIn(const QLPendingCheckIn& pending) {
    auto saved = storePendingEvent(pending);
    if (saved) postCheckIn(pending);
    return saved;
  }
  virtual void checkOut(const QLFenceExit& exit, const QLPendingCheckIn& pending) = 0;
};

}  // namespace zanthe
