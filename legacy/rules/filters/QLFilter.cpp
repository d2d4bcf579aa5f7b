/*
 * Answers questions about a whole filter tree by running a small visitor over it. The queries for
 * fences, beacons and spatial objects all go through `enumerateFiltersUsingBlock`, which starts
 * the one recursive walk with a fresh visited set, so queries share no state. Evaluation is
 * separate: `evaluate` wraps the verdict of the concrete filter kind and stores it.
 */
#include "legacy/rules/filters/QLFilter.hpp"

#include <algorithm>
#include <unordered_set>

#include "legacy/rules/filters/QLFilters.hpp"
#include "legacy/rules/objects/QLDeepComparison.hpp"

namespace zanthe {

namespace {

// Returns false when the walk was stopped.
bool walk(const QLFilter& filter, const std::function<void(const QLFilter&, bool&)>& block,
          std::unordered_set<const QLFilter*>& visited, bool& stop) {
  // A node met again answers true, meaning carry on. False would end the whole walk and drop the
  // siblings that follow it.
  if (!visited.insert(&filter).second) return true;
  block(filter, stop);
  if (stop) return false;
  if (const auto* node = dynamic_cast<const QLPNodeFilter*>(&filter)) {
    for (const QLFilterPtr& child : node->childFilters()) {
      if (child && !walk(*child, block, visited, stop)) return false;
    }
  }
  return true;
}

template <class T>
void appendOnce(std::vector<T>& list, const T& item) {
  // Shared pointers compare by address here, so two separate objects with equal contents are both
  // kept.
  if (std::ranges::find(list, item) == list.end()) list.push_back(item);
}

}  // namespace

// Callers and parent filters go through this rather than `evaluateInternal`, otherwise
// `lastEvaluation` would keep the verdict of an earlier pass.
bool QLFilter::evaluate(const QLFilterEvaluationContext& context) {
  lastEvaluation_ = evaluateInternal(context);
  return lastEvaluation_;
}

void QLFilter::enumerateFiltersUsingBlock(
    const std::function<void(const QLFilter&, bool&)>& block) const {
  std::unordered_set<const QLFilter*> visited;
  bool stop = false;
  walk(*this, block, visited, stop);
}

bool QLFilter::anyFilterPassingTest(const std::function<bool(const QLFilter&)>& test) const {
  bool found = false;
  // The walk ends at the first true, so a later false cannot overwrite `found`.
  enumerateFiltersUsingBlock([&](const QLFilter& f, bool& stop) { stop = found = test(f); });
  return found;
}

bool QLFilter::isDeepEqual(const QLObject& other) const {
  if (className() != other.className()) return false;
  const auto* mine = dynamic_cast<const QLPNodeFilter*>(this);
  const auto* theirs = dynamic_cast<const QLPNodeFilter*>(&other);
  // With two non-node filters both casts are null and the shared class name alone makes them
  // equal. A null on one side only gives false.
  if (mine == nullptr || theirs == nullptr) return mine == theirs;
  const QLArray a(QLArray::Items(mine->childFilters().begin(), mine->childFilters().end()));
  const QLArray b(QLArray::Items(theirs->childFilters().begin(), theirs->childFilters().end()));
  return QLArraysEqualObjects(&a, &b);
}

QLSpatialObjectPtr QLFilter::spatialObjectForFilter(const QLFilter& filter) const {
  if (const auto* f = dynamic_cast<const QLFenceFilter*>(&filter)) return f->fence();
  if (const auto* b = dynamic_cast<const QLBeaconFilter*>(&filter)) return b->beacon();
  return nullptr;
}

std::vector<QLSpatialObjectPtr> QLFilter::spatialObjects() const {
  std::vector<QLSpatialObjectPtr> objects;
  enumerateFiltersUsingBlock([&](const QLFilter& f, bool&) {
    if (auto object = spatialObjectForFilter(f)) appendOnce(objects, object);
  });
  return objects;
}

// Counts filter nodes, not the paths to them. Two fence filters on one fence give 2, while a
// single fence filter held by two parents is walked once and gives 1.
std::vector<std::pair<QLSpatialObjectPtr, std::size_t>> QLFilter::countedSpatialObjects() const {
  std::vector<std::pair<QLSpatialObjectPtr, std::size_t>> counted;
  enumerateFiltersUsingBlock([&](const QLFilter& f, bool&) {
    auto object = spatialObjectForFilter(f);
    if (!object) return;
    const auto it =
        std::ranges::find(counted, object, &std::pair<QLSpatialObjectPtr, std::size_t>::first);
    if (it == counted.end()) {
      counted.emplace_back(std::move(object), 1);
    } else {
      ++it->second;
    }
  });
  return counted;
}

namespace {

// What `pick` answers for each filter of kind F in the tree, each once, skipping empty answers.
template <class F, class Pick>
auto collect(const QLFilter& root, Pick pick) {
  // The element type is whatever `pick` returns, a shared pointer or a raw one. It must convert to
  // bool, since that is how empty answers are recognised.
  std::vector<std::decay_t<decltype(pick(std::declval<const F&>()))>> found;
  root.enumerateFiltersUsingBlock([&](const QLFilter& f, bool&) {
    if (const auto* typed = dynamic_cast<const F*>(&f)) {
      if (auto item = pick(*typed)) appendOnce(found, item);
    }
  });
  return found;
}

}  // namespace

std::vector<std::shared_ptr<QLRuleFence>> QLFilter::fences() const {
  return collect<QLFenceFilter>(*this, [](const QLFenceFilter& f) { return f.fence(); });
}

std::vector<std::shared_ptr<QLBeacon>> QLFilter::beacons() const {
  return collect<QLBeaconFilter>(*this, [](const QLBeaconFilter& f) { return f.beacon(); });
}

// Unlike `beacons`, this removes duplicates by filter: two filters on the same beacon both appear.
std::vector<const QLBeaconFilter*> QLFilter::beaconFilters() const {
  return collect<QLBeaconFilter>(*this, [](const QLBeaconFilter& f) {
    return f.beacon() && f.beacon()->valid() ? &f : nullptr;
  });
}

}  // namespace zanthe
