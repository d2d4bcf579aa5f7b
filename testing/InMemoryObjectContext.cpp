/*
 * Imitates a persistent object context with three lists: saved objects, pending inserts and
 * pending deletions. Fetches see the pending state, that is stored plus inserted minus deleted,
 * and save folds it into the stored list. Objects are told apart by pointer, not by their
 * attributes.
 */
#include "testing/InMemoryObjectContext.hpp"

#include <algorithm>

namespace zanthe {

AttributeValue TestManagedObject::attributeValue(std::string_view key) const {
  const auto it = attributes_.find(key);
  // A missing key gives a default-constructed value, not an error.
  return it == attributes_.end() ? AttributeValue{} : it->second;
}

std::expected<std::vector<std::shared_ptr<ManagedObject>>, Error> InMemoryObjectContext::execute(
    const FetchRequest& request) {
  std::lock_guard lock(mutex_);
  // Counted before the failure check, so failed fetches are included.
  ++executeCount_;
  if (fetchFailure_ && (!failingEntity_ || *failingEntity_ == request.entityName)) {
    return std::unexpected(*fetchFailure_);
  }
  std::vector<std::shared_ptr<ManagedObject>> result;
  for (const auto* list : {&stored_, &inserted_}) {
    for (const auto& object : *list) {
      if (object->entityName() != request.entityName) continue;
      if (std::ranges::find(deleted_, object) != deleted_.end()) continue;
      // The predicate runs with mutex_ held, so it must not call back into this context.
      if (request.predicate && !request.predicate->evaluate(*object)) continue;
      result.push_back(object);
    }
  }
  if (!request.sortDescriptors.empty()) {
    // Stable, so objects that tie on every key keep their order: stored ones first, then inserted
    // ones.
    std::ranges::stable_sort(result, [&](const auto& a, const auto& b) {
      for (const SortDescriptor& sort : request.sortDescriptors) {
        const auto o =
            compareAttributeValues(a->attributeValue(sort.key), b->attributeValue(sort.key));
        // Equal or incomparable values leave the decision to the next descriptor.
        if (!o || *o == std::partial_ordering::equivalent) continue;
        return sort.ascending ? *o == std::partial_ordering::less
                              : *o == std::partial_ordering::greater;
      }
      return false;
    });
  }
  // Cut only after sorting, so a limit of 2 keeps the first two in the requested order, not the
  // first two found.
  if (request.fetchLimit && result.size() > *request.fetchLimit) {
    result.resize(*request.fetchLimit);
  }
  return result;
}

void InMemoryObjectContext::insert(std::shared_ptr<ManagedObject> object) {
  std::lock_guard lock(mutex_);
  if (std::ranges::find(stored_, object) != stored_.end() ||
      std::ranges::find(inserted_, object) != inserted_.end()) {
    return;
  }
  inserted_.push_back(std::move(object));
}

void InMemoryObjectContext::deleteObject(const std::shared_ptr<ManagedObject>& object) {
  std::lock_guard lock(mutex_);
  // Deleting an unsaved insert just drops it, leaving nothing to save. Only stored objects enter
  // deleted_, each at most once.
  if (auto it = std::ranges::find(inserted_, object); it != inserted_.end()) {
    inserted_.erase(it);
  } else if (std::ranges::find(stored_, object) != stored_.end() &&
             std::ranges::find(deleted_, object) == deleted_.end()) {
    deleted_.push_back(object);
  }
}

bool InMemoryObjectContext::hasChanges() const {
  std::lock_guard lock(mutex_);
  return !inserted_.empty() || !deleted_.empty();
}

std::expected<void, Error> InMemoryObjectContext::save() {
  std::lock_guard lock(mutex_);
  // Returns before any change, so the pending inserts and deletions survive a failed save and can
  // be saved later.
  if (saveFailure_) return std::unexpected(*saveFailure_);
  std::erase_if(stored_,
                [&](const auto& o) { return std::ranges::find(deleted_, o) != deleted_.end(); });
  stored_.insert(stored_.end(), inserted_.begin(), inserted_.end());
  inserted_.clear();
  deleted_.clear();
  return {};
}

// Bypasses the pending lists, so hasChanges is unaffected. Unlike insert, it does not check for
// duplicates.
void InMemoryObjectContext::addStored(std::shared_ptr<ManagedObject> object) {
  std::lock_guard lock(mutex_);
  stored_.push_back(std::move(object));
}

void InMemoryObjectContext::failFetches(std::optional<Error> error,
                                        std::optional<std::string> entityName) {
  std::lock_guard lock(mutex_);
  fetchFailure_ = std::move(error);
  failingEntity_ = std::move(entityName);
}

void InMemoryObjectContext::failSaves(std::optional<Error> error) {
  std::lock_guard lock(mutex_);
  saveFailure_ = std::move(error);
}

std::vector<std::shared_ptr<ManagedObject>> InMemoryObjectContext::storedObjects() const {
  std::lock_guard lock(mutex_);
  return stored_;
}

std::vector<std::shared_ptr<ManagedObject>> InMemoryObjectContext::insertedObjects() const {
  std::lock_guard lock(mutex_);
  return inserted_;
}

std::size_t InMemoryObjectContext::executeCount() const {
  std::lock_guard lock(mutex_);
  return executeCount_;
}

}  // namespace zanthe
