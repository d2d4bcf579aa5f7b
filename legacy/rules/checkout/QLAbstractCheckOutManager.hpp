// QLAbstractCheckOutManager: what the fence and the beacon check-out managers share. It holds the
// pending check-outs (check-ins not yet checked out, and those a rule-set hand-over set aside), the
// rule set and the action environment, switches the check criterion's observation with
// `enabled`, and runs the check-out: drop the pending check-in, let the implementation record it,
// fire the zone's application-notification action, publish `isCheckOutPending`.
//
//   class QLBeaconCheckOutManager final
//       : private QLPPendingCheckOutManager_Implementation<QLPendingBeaconCheckIn, QLBeaconLost>,
//         public QLAbstractCheckOutManager<QLPendingBeaconCheckIn, QLBeaconLost> {
//     QLBeaconCheckOutManager(...) : QLAbstractCheckOutManager(*this, clock, currentLocation,
//                                                               false) {}
//   };
//
// `Pending`/`Exit` is QLPendingCheckIn/QLFenceExit or QLPendingBeaconCheckIn/QLBeaconLost; the
// library holds these two instantiations only.
//
// Owner: `mutex_` guards the pending check-outs, the last fix, the rule set, the environment and
// `enabled`; a concrete manager guards its own state with the same mutex. The implementation, the
// notification action and the observers of `isCheckOutPending` are called without it held, on the
// caller's thread.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interfaces/QLObservableProperty.hpp"
#include "interfaces/QLPEnableable.hpp"
#include "legacy/rules/checkout/QLPPendingCheckOutManager_Implementation.hpp"
#include "legacy/rules/checkout/QLPendingCheckOuts.hpp"
#include "platform/Clock.hpp"
#include "platform/Location.hpp"

namespace zanthe {

class QLRuleSet;
struct QLActionEnvironment;

template <class Pending, class Exit>
class QLAbstractCheckOutManager : public QLPEnableable {
 public:
  using Implementation = QLPPendingCheckOutManager_Implementation<Pending, Exit>;
  using CurrentLocation = std::function<std::optional<Location>()>;

  static constexpr const char* kIsCheckOutPendingKeyPath = "isCheckOutPending";

  QLAbstractCheckOutManager(const QLAbstractCheckOutManager&) = delete;
  QLAbstractCheckOutManager& operator=(const QLAbstractCheckOutManager&) = delete;

  // True while at least one check-in awaits its check-out (the set-aside ones do not count).
  QLObservableProperty<bool>& isCheckOutPending() { return pending_; }

  // Enabled, the manager watches its check criterion; disabled, it does not.
  bool enabled() const override;
  void setEnabled(bool enabled) override;
  // Starts or stops the criterion's observation so that it runs exactly while enabled.
  void refreshCheckCriterionObservation();

  // The rule set whose zones the check-outs belong to: a check-out fires the application
  // notification action of its zone's rules (and is told to the host only when the zone's
  // check-in/out action has `notifyApplication` on, or when the zone left the rule set).
  void setRuleSet(std::shared_ptr<const QLRuleSet> ruleSet);
  std::shared_ptr<const QLRuleSet> ruleSet() const;
  // Where the host's delegate and main queue are found; held weakly (the environment holds the
  // manager).
  void setActionEnvironment(std::weak_ptr<const QLActionEnvironment> environment);

  // Holds the check-in until its check-out, in place of any held for the same object.
  void addPendingCheckOut(const Pending& pending);
  std::vector<Pending> checkIns() const;
  // Forgets every pending check-out (not the stored ones: a restore brings those back). The
  // forgotten ones are set aside until the next restore has run (`awaitsCheckOut` still says so,
  // so nothing checks their object in again meanwhile); it takes back those it does not find
  // stored: a check-in made while the rule set is handed over may not be saved yet, and a
  // recorder that stores nothing would otherwise lose every check-out at each hand-over.
  void clearAllPendingCheckOuts();

  // Completes the check-out: drops the pending check-out, has the implementation record it and
  // fires the zone's application-notification action.
  void checkOut(const Exit& exit, const Pending& pending);

 protected:
  // `impl` is the concrete manager itself, its base listed before this one so that it is built
  // first; only its address is kept here.
  QLAbstractCheckOutManager(Implementation& impl, std::shared_ptr<const Clock> clock,
                            CurrentLocation currentLocation, bool enabled);
  ~QLAbstractCheckOutManager() = default;

  // Whether a check-in of the object is held / still awaits its check-out; no id: false.
  bool holdsCheckIn(const std::optional<std::string>& id) const;
  bool awaitsCheckIn(const std::optional<std::string>& id) const;
  // Takes the check-ins back once a rule set is known (QLPendingCheckOuts::restore under the
  // mutex); `restoreOne` decides the fate of each.
  void restoreCheckIns(const std::function<typename QLPendingCheckOuts<Pending>::Records()>& stored,
                       const std::function<void(Pending)>& restoreOne, std::string_view function);
  // The fix a check-out without one of its own uses: the current one, else the last this
  // process saw, else the check-in's fix stamped now.
  Location checkOutLocation(const Pending& pending) const;
  void publishPending();

  mutable std::mutex mutex_;
  QLPendingCheckOuts<Pending> pendingCheckOuts_;  // guarded by mutex_
  std::optional<Location> lastFix_;               // guarded by mutex_; set by the concrete kind

 private:
  Implementation& impl_;
  const std::shared_ptr<const Clock> clock_;
  const CurrentLocation currentLocation_;
  QLObservableProperty<bool> pending_{kIsCheckOutPendingKeyPath, false};
  bool enabled_;
  std::shared_ptr<const QLRuleSet> ruleSet_;
  std::weak_ptr<const QLActionEnvironment> environment_;
};

}  // namespace zanthe
