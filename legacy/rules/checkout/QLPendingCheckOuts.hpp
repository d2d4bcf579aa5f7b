// QLPendingCheckOuts: the bookkeeping of a check-out manager's pending check-outs. It holds the
// check-ins not yet checked out, one per fence or beacon (a newer check-in replaces the one it
// finds), and the ones a rule-set hand-over cleared, set aside until the next restore has taken
// them back.
//
//   QLPendingCheckOuts<QLPendingCheckIn> pending;  // under the manager's mutex
//   pending.add(checkIn);
//   pending.setAside();                              // the hand-over's clear
//   pending.restore(lock, storedRecords, restoreOne, kRestoreFunction);
//
// `Pending` is QLPendingCheckIn (keyed by its fence's id) or QLPendingBeaconCheckIn (keyed by its
// beacon's id); the library holds these two instantiations only.
//
// Owner: none of its own; it is not locked. The check-out manager that holds it owns it with its
// mutex and holds that mutex around every call; `restore` alone releases it, around its callbacks.
#pragma once

#include <expected>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Error.hpp"

namespace zanthe {

template <class Pending>
class QLPendingCheckOuts {
 public:
  using Records = std::vector<std::expected<Pending, Error>>;

  // Holds `pending` under its object's id, in place of any check-in held for that object.
  void add(const Pending& pending);
  // Drops the check-in held for `pending`'s object (the set-aside one stays until the restore).
  void erase(const Pending& pending);

  // Whether a check-in of the object is held; no id: false.
  bool holds(const std::optional<std::string>& id) const;
  // Whether a check-in of the object still awaits its check-out: held, or set aside and not yet
  // taken back by a restore. No id: false.
  bool awaits(const std::optional<std::string>& id) const;
  bool empty() const { return held_.empty(); }
  // The held check-in of the object, or null; valid until the next change.
  const Pending* find(const std::string& id) const;
  // The held check-ins, by object id.
  const std::map<std::string, Pending>& held() const { return held_; }
  std::vector<Pending> checkIns() const;

  // Moves every held check-in to the set-aside ones (a newer one replaces one set aside earlier
  // for the same object) and holds none.
  void setAside();

  // Takes the check-ins back once a rule set is known: each record `storedRecords` gives goes to
  // `restoreOne` (an unreadable one is logged at level 2 under `function` and skipped), then each
  // check-in set aside when the restore began that the store did not give (its save not landed
  // or failed), unless a check-in of its object is held by then. Those set-aside ones are then
  // forgotten; ones set aside meanwhile stay for the next restore. `restoreOne` decides what
  // becomes of each (held again through the manager, checked out, or left stored).
  // REQUIRES: `lock` holds the owner's mutex. It is released while `storedRecords` and
  // `restoreOne` run (they take it again as they need) and held again on return.
  void restore(std::unique_lock<std::mutex>& lock, const std::function<Records()>& storedRecords,
               const std::function<void(Pending)>& restoreOne, std::string_view function);

 private:
  std::map<std::string, Pending> held_;      // by object id
  std::map<std::string, Pending> setAside_;  // by object id, until a restore
};

}  // namespace zanthe
