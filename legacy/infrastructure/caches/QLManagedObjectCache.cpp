#include "legacy/infrastructure/caches/QLManagedObjectCache.hpp"

#include <utility>

#include "legacy/infrastructure/caches/QLSynchronizeAction.hpp"

namespace zanthe {

void QLManagedObjectCache::setNextCache(const std::shared_ptr<QLManagedObjectCache>& next) {
  std::shared_ptr<QLManagedObjectCache> old;
  {
    std::lock_guard lock(linksMutex_);
    old = std::exchange(next_, next);
  }
  if (old && old.get() != next.get()) {
    std::lock_guard lock(old->linksMutex_);
    old->previous_.reset();
  }
  if (next) {
    std::lock_guard lock(next->linksMutex_);
    next->previous_ = weak_from_this();
  }
}

std::shared_ptr<QLManagedObjectCache> QLManagedObjectCache::nextCache() const {
  std::lock_guard lock(linksMutex_);
  return next_;
}

std::shared_ptr<QLManagedObjectCache> QLManagedObjectCache::previousCache() const {
  std::lock_guard lock(linksMutex_);
  return previous_.lock();
}

std::shared_ptr<QLManagedObjectCache> QLManagedObjectCache::headCache() {
  auto level = shared_from_this();
  while (auto previous = level->previousCache()) level = previous;
  return level;
}

std::shared_ptr<QLManagedObjectCache> QLManagedObjectCache::tailCache() {
  auto level = shared_from_this();
  while (auto next = level->nextCache()) level = next;
  return level;
}

QLManagedObjectCache::ObjectPtr QLManagedObjectCache::getByType(const QLManagedObjectType& type,
                                                                const std::string& id,
                                                                bool allowPlaceholder) {
  return QLSynchronizeAction<QLManagedObject>(
      [&](ObjectCallback done) { beginGetByType(type, id, allowPlaceholder, std::move(done)); });
}

void QLManagedObjectCache::beginGetByType(const QLManagedObjectType& type, const std::string& id,
                                          bool allowPlaceholder, ObjectCallback callback) {
  auto self = shared_from_this();
  beginGetInternalWithType(
      type, id,
      [self, type, id, allowPlaceholder, callback = std::move(callback)](ObjectPtr found) {
        ObjectPtr result = std::move(found);
        if (!result) {
          if (auto next = self->nextCache()) {
            result = next->getByType(type, id, allowPlaceholder);
          } else if (allowPlaceholder) {
            result = self->put(type.create(id));
          }
        }
        if (result) {
          self->notifyObservers(
              [&](QLPManagedObjectCacheObserver& o) { o.cacheDidGetObject(*self, result); });
        }
        if (callback) callback(result);
      });
}

QLManagedObjectCache::ObjectPtr QLManagedObjectCache::put(const ObjectPtr& object) {
  return QLSynchronizeAction<QLManagedObject>(
      [&](ObjectCallback done) { beginPut(object, std::move(done)); });
}

void QLManagedObjectCache::beginPut(const ObjectPtr& object, ObjectCallback callback) {
  if (!object) {
    if (callback) callback(nullptr);
    return;
  }
  auto self = shared_from_this();
  beginPutInternal(object, [self, callback = std::move(callback)](ObjectPtr held) {
    self->notifyObservers(
        [&](QLPManagedObjectCacheObserver& o) { o.cacheDidPutObject(*self, held); });
    if (auto next = self->nextCache(); next && held) next->put(held);
    if (callback) callback(held);
  });
}

QLManagedObjectCache::ObjectPtr QLManagedObjectCache::removeByType(const QLManagedObjectType& type,
                                                                   const std::string& id) {
  return QLSynchronizeAction<QLManagedObject>(
      [&](ObjectCallback done) { beginRemoveByType(type, id, std::move(done)); });
}

void QLManagedObjectCache::beginRemoveByType(const QLManagedObjectType& type, const std::string& id,
                                             ObjectCallback callback) {
  auto self = shared_from_this();
  beginRemoveInternalWithType(
      type, id, [self, type, id, callback = std::move(callback)](ObjectPtr removed) {
        if (removed) {
          self->notifyObservers(
              [&](QLPManagedObjectCacheObserver& o) { o.cacheDidRemoveObject(*self, removed); });
          if (auto next = self->nextCache()) next->removeByType(type, id);
        }
        if (callback) callback(removed);
      });
}

bool QLManagedObjectCache::contains(const QLManagedObject& object) {
  return containsType(QLManagedObjectType::ofObject(object), QLCacheKeyOf(object));
}

bool QLManagedObjectCache::containsType(const QLManagedObjectType& type, const std::string& id) {
  auto found = QLSynchronizeAction<bool>([&](std::function<void(std::shared_ptr<bool>)> done) {
    beginContainsType(type, id,
                      [done = std::move(done)](bool yes) { done(std::make_shared<bool>(yes)); });
  });
  return found && *found;
}

void QLManagedObjectCache::beginContainsType(const QLManagedObjectType& type, const std::string& id,
                                             ContainsCallback callback) {
  beginGetInternalWithType(type, id, [callback = std::move(callback)](ObjectPtr found) {
    if (callback) callback(found != nullptr);
  });
}

void QLLocalManagedObjectCache::beginPutInternal(const ObjectPtr& object, ObjectCallback callback) {
  callback(putInternal(object));
}

void QLLocalManagedObjectCache::beginGetInternalWithType(const QLManagedObjectType& type,
                                                         const std::string& id,
                                                         ObjectCallback callback) {
  callback(getInternalWithType(type, id));
}

void QLLocalManagedObjectCache::beginRemoveInternalWithType(const QLManagedObjectType& type,
                                                            const std::string& id,
                                                            ObjectCallback callback) {
  callback(removeInternalWithType(type, id));
}

std::shared_ptr<QLDictionaryManagedObjectCache> QLDictionaryManagedObjectCache::create() {
  return std::shared_ptr<QLDictionaryManagedObjectCache>(new QLDictionaryManagedObjectCache());
}

QLManagedObjectCache::ObjectPtr QLDictionaryManagedObjectCache::putInternal(
    const ObjectPtr& object) {
  if (!object) return nullptr;
  std::lock_guard lock(mutex_);
  auto& slot = buckets_[std::type_index(typeid(*object))][QLCacheKeyOf(*object)];
  if (slot && slot != object) {
    slot->updateWith(*object);
  } else {
    slot = object;
  }
  return slot;
}

QLManagedObjectCache::ObjectPtr QLDictionaryManagedObjectCache::getInternalWithType(
    const QLManagedObjectType& type, const std::string& id) {
  std::lock_guard lock(mutex_);
  auto bucket = buckets_.find(type.index());
  if (bucket == buckets_.end()) return nullptr;
  auto it = bucket->second.find(id);
  return it == bucket->second.end() ? nullptr : it->second;
}

QLManagedObjectCache::ObjectPtr QLDictionaryManagedObjectCache::removeInternalWithType(
    const QLManagedObjectType& type, const std::string& id) {
  std::lock_guard lock(mutex_);
  auto bucket = buckets_.find(type.index());
  if (bucket == buckets_.end()) return nullptr;
  auto node = bucket->second.extract(id);
  return node ? node.mapped() : nullptr;
}

bool QLDictionaryManagedObjectCache::containsObjectOfType(const QLManagedObjectType& type,
                                                          const std::string& id) const {
  std::lock_guard lock(mutex_);
  auto bucket = buckets_.find(type.index());
  return bucket != buckets_.end() && bucket->second.contains(id);
}

void QLDictionaryManagedObjectCache::clear() {
  std::lock_guard lock(mutex_);
  buckets_.clear();
}

std::size_t QLDictionaryManagedObjectCache::count() const {
  std::lock_guard lock(mutex_);
  std::size_t n = 0;
  for (const auto& [type, objects] : buckets_) n += objects.size();
  return n;
}

std::vector<QLManagedObjectCache::ObjectPtr> QLDictionaryManagedObjectCache::allObjectsOfType(
    const QLManagedObjectType& type) const {
  std::lock_guard lock(mutex_);
  std::vector<ObjectPtr> objects;
  if (auto bucket = buckets_.find(type.index()); bucket != buckets_.end()) {
    for (const auto& [id, object] : bucket->second) objects.push_back(object);
  }
  return objects;
}

QLManagedObjectCache::ObjectPtr QLASynchronousManagedObjectCache::putInternal(
    const ObjectPtr& object) {
  return QLSynchronizeAction<QLManagedObject>(
      [&](ObjectCallback done) { beginPutInternal(object, std::move(done)); }, completionQueue_);
}

QLManagedObjectCache::ObjectPtr QLASynchronousManagedObjectCache::getInternalWithType(
    const QLManagedObjectType& type, const std::string& id) {
  return QLSynchronizeAction<QLManagedObject>(
      [&](ObjectCallback done) { beginGetInternalWithType(type, id, std::move(done)); },
      completionQueue_);
}

QLManagedObjectCache::ObjectPtr QLASynchronousManagedObjectCache::removeInternalWithType(
    const QLManagedObjectType& type, const std::string& id) {
  return QLSynchronizeAction<QLManagedObject>(
      [&](ObjectCallback done) { beginRemoveInternalWithType(type, id, std::move(done)); },
      completionQueue_);
}

}  // namespace zanthe
