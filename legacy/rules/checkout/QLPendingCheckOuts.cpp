/*
 * Keeps a check-out manager's check-ins in two maps keyed by object id: the held ones, and those a
 * hand-over set aside. Single lookups and changes work on the held map, while `awaits` looks in
 * both, so a set-aside check-in still counts as open until a restore ends. The restore passes
 * stored records first and leftover set-aside ones second to a callback that decides their fate.
 */
#include "legacy/rules/checkout/QLPendingCheckOuts.hpp"

#include <set>
#include <utility>

#include <fmt/format.h>

#include "legacy/rules/checkout/QLPendingBeaconCheckIn.hpp"
#include "legacy/rules/checkout/QLPendingCheckIn.hpp"
#include "legacy/rules/internal/QLRulesLog.hpp"

namespace zanthe {

namespace {

std::string objectId(const QLPendingCheckIn& pending) {
  return pending.fenceId();
}

std::string objectId(const QLPendingBeaconCheckIn& pending) {
  return pending.beaconId();
}

}  // namespace

template <class Pending>
void QLPendingCheckOuts<Pending>::add(const Pending& pending) {
  held_[objectId(pending)] = pending;
}

template <class Pending>
void QLPendingCheckOuts<Pending>::erase(const Pending& pending) {
  // Matches by object id and not by `checkInId`, so whichever check-in the object has at this
  // moment is dropped.
  held_.erase(objectId(pending));
}

template <class Pending>
bool QLPendingCheckOuts<Pending>::holds(const std::optional<std::string>& id) const {
  return id && held_.contains(*id);
}

template <class Pending>
bool QLPendingCheckOuts<Pending>::awaits(const std::optional<std::string>& id) const {
  return id && (held_.contains(*id) || setAside_.contains(*id));
}

template <class Pending>
const Pending* QLPendingCheckOuts<Pending>::find(const std::string& id) const {
  const auto found = held_.find(id);
  return found == held_.end() ? nullptr : &found->second;
}

template <class Pending>
std::vector<Pending> QLPendingCheckOuts<Pending>::checkIns() const {
  std::vector<Pending> result;
  result.reserve(held_.size());
  for (const auto& [id, pending] : held_) result.push_back(pending);
  return result;
}

template <class Pending>
void QLPendingCheckOuts<Pending>::setAside() {
  for (auto& [id, pending] : held_) setAside_[id] = std::move(pending);
  held_.clear();
}

template <class Pending>
void QLPendingCheckOuts<Pending>::restore(std::unique_lock<std::mutex>& lock,
                                          const std::function<Records()>& storedRecords,
                                          const std::function<void(Pending)>& restoreOne,
                                          std::string_view function) {
  // A copy: the set-aside ones still await their check-out until they are taken back.
  std::map<std::string, Pending> setAside = setAside_;
  // The callbacks take this mutex themselves, and a std::mutex is not recursive: holding it here
  // would deadlock.
  lock.unlock();
  std::set<std::string> stored;
  for (auto& record : storedRecords()) {
    if (!record) {
      internal::QLRulesLogLine(
          2, function, __LINE__,
          fmt::format("Could not restore a pending event from the db due to {}.",
                      record.error().localizedDescription));
      continue;
    }
    // Noted before the record is moved away below; the id keeps the set-aside copy of the same
    // check-in from being restored a second time.
    stored.insert(record->checkInId);
    restoreOne(std::move(*record));
  }
  for (auto& [id, pending] : setAside) {
    if (stored.contains(pending.checkInId)) continue;
    lock.lock();
    // While the mutex was free, a stored record or a new check-in may have taken this object's
    // place; the one already held wins.
    const bool replaced = held_.contains(id);
    lock.unlock();
    if (!replaced) restoreOne(std::move(pending));
  }
  lock.lock();
  // Only the values of the copy were moved from, so its keys still name the entries to forget.
  for (const auto& [id, pending] : setAside) setAside_.erase(id);
}

// The member definitions live in this .cpp, so another `Pending` type needs an instantiation here
// and an `objectId` overload.
template class QLPendingCheckOuts<QLPendingCheckIn>;
template class QLPendingCheckOuts<QLPendingBeaconCheckIn>;

}  // namespace zanthe
