// QLPPendingCheckOutManager_Implementation: the half of a check-out manager that its kind supplies
// to QLAbstractCheckOutManager: watching the check criterion that tells it a check-in's fence or
// beacon was left, and recording each check-out.
//
//   class QLBeaconCheckOutManager final
//       : private QLPPendingCheckOutManager_Implementation<QLPendingBeaconCheckIn, QLBeaconLost>,
//         public QLAbstractCheckOutManager<QLPendingBeaconCheckIn, QLBeaconLost> {
//     void startObservingCheckCriterion() override;  // ...
//   };
//
// The abstract manager calls every method here without its mutex held; each takes it as it needs.
#pragma once

namespace zanthe {

template <class Pending, class Exit>
class QLPPendingCheckOutManager_Implementation {
 public:
  virtual ~QLPPendingCheckOutManager_Implementation() = default;

  // Starts or stops watching the check criterion; `isObservingCheckCriterion` says which holds.
  virtual void startObservingCheckCriterion() = 0;
  virtual void stopObservingCheckCriterion() = 0;
  virtual bool isObservingCheckCriterion() const = 0;

  // A check-out whose pending check-in was just dropped, before the zone's notification action
  // fires: records it (the exit's trigger event, the stored pending event).
  virtual void willCheckOut(const Exit& exit, const Pending& pending) = 0;
  // The same check-out once its notification action fired and `isCheckOutPending` is published.
  // Nothing by default.
  virtual void didCheckOut(const Exit& exit, const Pending& pending) {
    static_cast<void>(exit);
    static_cast<void>(pending);
  }
};

}  // namespace zanthe
