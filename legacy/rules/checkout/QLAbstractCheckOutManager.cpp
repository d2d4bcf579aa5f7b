/*
 * Keeps the state both check-out managers share and runs their common sequence. Check-ins enter
 * through addPendingCheckOut or a restore and leave through checkOut, which calls into the
 * concrete manager through `impl_`. Adding, clearing and completing each republish whether any
 * check-in is left. State is changed or copied under `mutex_`, which is not recursive, so
 * callbacks and other locking methods run only after it is released.
 */
#include "legacy/rules/checkout/QLAbstractCheckOutManager.hpp"

#include <utility>

#include "legacy/rules/QLRuleSet.hpp"
#include "legacy/rules/actions/QLActionEnvironment.hpp"
#include "legacy/rules/actions/QLApplicationNotificationAction.hpp"
#include "legacy/rules/checkout/QLCheckOutLocation.hpp"
#include "legacy/rules/checkout/QLPendingBeaconCheckIn.hpp"
#include "legacy/rules/checkout/QLPendingCheckIn.hpp"

namespace zanthe {

// Only stores its arguments, because `impl` belongs to an object still under construction and
// cannot take virtual calls yet. With `enabled` true, observation starts at a later setEnabled or
// refreshCheckCriterionObservation.
template <class Pending, class Exit>
QLAbstractCheckOutManager<Pending, Exit>::QLAbstractCheckOutManager(
    Implementation& impl, std::shared_ptr<const Clock> clock, CurrentLocation currentLocation,
    bool enabled)
    : impl_(impl),
      clock_(std::move(clock)),
      currentLocation_(std::move(currentLocation)),
      enabled_(enabled) {}

template <class Pending, class Exit>
bool QLAbstractCheckOutManager<Pending, Exit>::enabled() const {
  std::scoped_lock lock(mutex_);
  return enabled_;
}

template <class Pending, class Exit>
void QLAbstractCheckOutManager<Pending, Exit>::setEnabled(bool enabled) {
  {
    std::scoped_lock lock(mutex_);
    enabled_ = enabled;
  }
  // The lock must be gone here: enabled() and the beacon manager's isObservingCheckCriterion()
  // take the same mutex.
  refreshCheckCriterionObservation();
}

template <class Pending, class Exit>
void QLAbstractCheckOutManager<Pending, Exit>::refreshCheckCriterionObservation() {
  const bool wanted = enabled();
  if (wanted == impl_.isObservingCheckCriterion()) return;
  if (wanted) {
    impl_.startObservingCheckCriterion();
  } else {
    impl_.stopObservingCheckCriterion();
  }
}

template <class Pending, class Exit>
void QLAbstractCheckOutManager<Pending, Exit>::setRuleSet(
    std::shared_ptr<const QLRuleSet> ruleSet) {
  std::scoped_lock lock(mutex_);
  ruleSet_ = std::move(ruleSet);
}

template <class Pending, class Exit>
std::shared_ptr<const QLRuleSet> QLAbstractCheckOutManager<Pending, Exit>::ruleSet() const {
  std::scoped_lock lock(mutex_);
  return ruleSet_;
}

template <class Pending, class Exit>
void QLAbstractCheckOutManager<Pending, Exit>::setActionEnvironment(
    std::weak_ptr<const QLActionEnvironment> environment) {
  std::scoped_lock lock(mutex_);
  environment_ = std::move(environment);
}

template <class Pending, class Exit>
void QLAbstractCheckOutManager<Pending, Exit>::addPendingCheckOut(const Pending& pending) {
  {
    std::scoped_lock lock(mutex_);
    pendingCheckOuts_.add(pending);
  }
  publishPending();
}

template <class Pending, class Exit>
std::vector<Pending> QLAbstractCheckOutManager<Pending, Exit>::checkIns() const {
  std::scoped_lock lock(mutex_);
  return pendingCheckOuts_.checkIns();
}

template <class Pending, class Exit>
void QLAbstractCheckOutManager<Pending, Exit>::clearAllPendingCheckOuts() {
  {
    std::scoped_lock lock(mutex_);
    pendingCheckOuts_.setAside();
  }
  publishPending();
}

template <class Pending, class Exit>
void QLAbstractCheckOutManager<Pending, Exit>::checkOut(const Exit& exit, const Pending& pending) {
  std::shared_ptr<const QLRuleSet> ruleSet;
  std::shared_ptr<const QLActionEnvironment> environment;
  {
    std::scoped_lock lock(mutex_);
    // Dropped before any call outward, so code reached from the recorder or the host already finds
    // this check-in gone. `pending` must not refer into pendingCheckOuts_, or it would dangle from
    // here on.
    pendingCheckOuts_.erase(pending);
    ruleSet = ruleSet_;
    // When the environment is gone, the check-out is still recorded and only the notification
    // action is skipped. The copied pointers keep both objects alive while the lock is released.
    environment = environment_.lock();
  }
  impl_.willCheckOut(exit, pending);
  if (environment) {
    QLApplicationNotificationAction::fireCheckOutOfZone(*environment, ruleSet.get(), exit, pending);
  }
  publishPending();
  impl_.didCheckOut(exit, pending);
}

template <class Pending, class Exit>
bool QLAbstractCheckOutManager<Pending, Exit>::holdsCheckIn(
    const std::optional<std::string>& id) const {
  std::scoped_lock lock(mutex_);
  return pendingCheckOuts_.holds(id);
}

template <class Pending, class Exit>
bool QLAbstractCheckOutManager<Pending, Exit>::awaitsCheckIn(
    const std::optional<std::string>& id) const {
  std::scoped_lock lock(mutex_);
  return pendingCheckOuts_.awaits(id);
}

template <class Pending, class Exit>
void QLAbstractCheckOutManager<Pending, Exit>::restoreCheckIns(
    const std::function<typename QLPendingCheckOuts<Pending>::Records()>& stored,
    const std::function<void(Pending)>& restoreOne, std::string_view function) {
  std::unique_lock lock(mutex_);
  // Passed as a unique_lock so it can be released around restoreOne: the beacon manager's callback
  // ends in addPendingCheckOut, checkOut or checkOutLocation, which lock the mutex themselves.
  pendingCheckOuts_.restore(lock, stored, restoreOne, function);
}

template <class Pending, class Exit>
Location QLAbstractCheckOutManager<Pending, Exit>::checkOutLocation(const Pending& pending) const {
  const auto current = currentLocation_();
  std::scoped_lock lock(mutex_);
  return QLCheckOutLocation(current, lastFix_, pending.lastLocation, clock_->now());
}

template <class Pending, class Exit>
void QLAbstractCheckOutManager<Pending, Exit>::publishPending() {
  bool any = false;
  {
    std::scoped_lock lock(mutex_);
    any = !pendingCheckOuts_.empty();
  }
  // Set only on a change and outside the lock. With two check-ins held, the first check-out leaves
  // the value true and sets nothing; the second sets it to false.
  if (pending_.get() != any) pending_.set(any);
}

// The template bodies live in this file, so another Pending/Exit pair needs its own line here to
// link.
template class QLAbstractCheckOutManager<QLPendingCheckIn, QLFenceExit>;
template class QLAbstractCheckOutManager<QLPendingBeaconCheckIn, QLBeaconLost>;

}  // namespace zanthe
