/*
 * Keeps the list of monitored fences the device is inside. A remote message rebuilds that list
 * from the reported IDs, while a new monitored set can only shrink it; both paths end in one
 * compare-and-assign step under the mutex.
 */
#include "legacy/engine/QLRemoteRegionMonitoringSensor.hpp"

#include <algorithm>
#include <set>
#include <string>

namespace zanthe {

namespace {

// Compares IDs in order, so a new fence object with an unchanged ID does not count as a change and
// the earlier object stays published.
bool sameFences(const QLRemoteRegionMonitoringSensor::Fences& a,
                const QLRemoteRegionMonitoringSensor::Fences& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const auto& x, const auto& y) { return x->ID() == y->ID(); });
}

}  // namespace

void QLRemoteRegionMonitoringSensor::setValuesFromRemote(const nlohmann::json& values) {
  auto list = values.find("insideFences");
  const bool texts = list != values.end() && list->is_array() &&
                     std::all_of(list->begin(), list->end(),
                                 [](const nlohmann::json& id) { return id.is_string(); });
  if (!texts) {
    dropValues("insideFences missing or not a list of fence IDs", values);
    return;
  }
  std::set<std::string, std::less<>> inside;
  for (const auto& id : *list) inside.insert(id.get<std::string>());
  std::lock_guard lock(mutex_);
  Fences hits;
  for (const auto& fence : monitoredFences_) {
    // A null fence or one without an ID can never be hit.
    if (fence && fence->ID() && inside.contains(*fence->ID())) hits.push_back(fence);
  }
  assignHitsLocked(std::move(hits));
}

QLRemoteRegionMonitoringSensor::Fences QLRemoteRegionMonitoringSensor::monitoredFences() const {
  std::lock_guard lock(mutex_);
  return monitoredFences_;
}

void QLRemoteRegionMonitoringSensor::setMonitoredFences(Fences fences) {
  std::lock_guard lock(mutex_);
  monitoredFences_ = std::move(fences);
  // Survivors keep their present order, and a newly added fence is not a hit until the next
  // message reports it.
  Fences hits = hittingFences_.get();
  std::erase_if(hits, [&](const auto& hit) {
    return std::none_of(monitoredFences_.begin(), monitoredFences_.end(),
                        [&](const auto& f) { return f && f->ID() == hit->ID(); });
  });
  assignHitsLocked(std::move(hits));
}

// The caller must hold `mutex_`, so that no other update comes between the comparison and the
// assignment.
void QLRemoteRegionMonitoringSensor::assignHitsLocked(Fences hits) {
  if (!sameFences(hittingFences_.get(), hits)) hittingFences_.set(std::move(hits));
}

}  // namespace zanthe
