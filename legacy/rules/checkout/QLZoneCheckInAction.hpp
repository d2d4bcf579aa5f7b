// QLZoneCheckInAction: what a crossed fence of a zone does: it stores the pending check-in, posts
// its entry notification, hands it to the fence check-out manager and tells the host.
//
//   QLZoneCheckInAction action(recorder, manager, {.zoneId = "z-1", .zoneName = "Depot"});
//   action.fire(fence, fix);
//
// A pending check-in whose save fails is logged and kept; it is saved again before the next
// firing and on `retryUnsavedPendingEvents`, so a restart after a later success still finds it.
// Owner: `mutex_` guards the unsaved check-ins; the recorder, the manager and the delegate are
// called without it, on the caller's thread (the engine's queue).
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "legacy/rules/checkout/QLRuleFenceCheckOutManager.hpp"
#include "platform/Uuid.hpp"

namespace zanthe {

class QLZoneCheckInAction {
 public:
  struct Zone {
    std::string zoneId;
    std::string zoneName;
    bool checkOut = true;           // whether the check-in awaits a check-out
    bool notifyApplication = true;  // whether the host's delegate hears of it
  };

  QLZoneCheckInAction(std::shared_ptr<QLCheckInRecorder> recorder,
                      std::shared_ptr<QLRuleFenceCheckOutManager> manager, Zone zone);

  void setDelegate(std::shared_ptr<QLZoneCheckDelegate> delegate);

  // The check-in of `fence` at `location`; its chain identifier, new for each check-in.
  std::string fire(const std::shared_ptr<const QLRuleFence>& fence, const Location& location);

  // Saves again the pending check-ins whose save failed; the number still unsaved.
  std::size_t retryUnsavedPendingEvents();

 private:
  void save(const QLPendingCheckIn& pending);

  std::shared_ptr<QLCheckInRecorder> recorder_;
  std::shared_ptr<QLRuleFenceCheckOutManager> manager_;
  Zone zone_;

  mutable std::mutex mutex_;
  std::vector<QLPendingCheckIn> unsaved_;
  std::shared_ptr<QLZoneCheckDelegate> delegate_;
};

}  // namespace zanthe
