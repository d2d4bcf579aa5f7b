// QLManagedObjectCache: one level of a chain of managed-object caches. Lookups that miss here
// fall back to the next level (without copying the object into this one); puts and removals made
// here are passed on to the next level; observers learn of each object put into or removed from
// this level.
//
//   auto memory = QLDictionaryManagedObjectCache::create();
//   memory->setNextCache(persistentLevel);
//   auto fence = memory->getByType(QLManagedObjectType::of<QLFence>(), "f1", true);
//
// Every operation has a blocking form and a `begin…` form whose callback runs once, on the thread
// the level's storage primitive completed on. A miss on the last level with placeholders allowed
// makes a new instance of the type with the identifier and puts it there. Putting no object does
// nothing: nobody is told and nothing is passed on; its callback receives nothing.
//
// Threads: the links are guarded by a mutex of this level; storage is the subclass's (the
// dictionary level's own mutex). A level holds its next level strongly and its previous one
// weakly, so a chain does not keep itself alive.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "legacy/infrastructure/caches/QLManagedObjectType.hpp"
#include "legacy/infrastructure/observables/QLObservable.hpp"
#include "platform/Executor.hpp"

namespace zanthe {

class QLManagedObjectCache;

class QLPManagedObjectCacheObserver {
 public:
  virtual ~QLPManagedObjectCacheObserver() = default;
  virtual void cacheDidGetObject(QLManagedObjectCache&, const std::shared_ptr<QLManagedObject>&) {}
  virtual void cacheDidPutObject(QLManagedObjectCache&, const std::shared_ptr<QLManagedObject>&) {}
  virtual void cacheDidRemoveObject(QLManagedObjectCache&,
                                    const std::shared_ptr<QLManagedObject>&) {}
};

class QLManagedObjectCache : public QLObservable<QLPManagedObjectCacheObserver>,
                             public std::enable_shared_from_this<QLManagedObjectCache> {
 public:
  using ObjectPtr = std::shared_ptr<QLManagedObject>;
  using ObjectCallback = std::function<void(ObjectPtr)>;
  using ContainsCallback = std::function<void(bool)>;

  ~QLManagedObjectCache() override = default;

  // Links this level before `next` (and `next` after this one); nullptr unlinks.
  void setNextCache(const std::shared_ptr<QLManagedObjectCache>& next);
  std::shared_ptr<QLManagedObjectCache> nextCache() const;
  std::shared_ptr<QLManagedObjectCache> previousCache() const;
  bool isHead() const { return !previousCache(); }
  bool isTail() const { return !nextCache(); }
  std::shared_ptr<QLManagedObjectCache> headCache();
  std::shared_ptr<QLManagedObjectCache> tailCache();

  ObjectPtr getByType(const QLManagedObjectType& type, const std::string& id,
                      bool allowPlaceholder = false);
  void beginGetByType(const QLManagedObjectType& type, const std::string& id, bool allowPlaceholder,
                      ObjectCallback callback);
  // The object this level now holds.
  ObjectPtr put(const ObjectPtr& object);
  void beginPut(const ObjectPtr& object, ObjectCallback callback);
  // The object removed from this level, or nothing.
  ObjectPtr removeByType(const QLManagedObjectType& type, const std::string& id);
  void beginRemoveByType(const QLManagedObjectType& type, const std::string& id,
                         ObjectCallback callback);
  bool contains(const QLManagedObject& object);
  bool containsType(const QLManagedObjectType& type, const std::string& id);
  void beginContainsType(const QLManagedObjectType& type, const std::string& id,
                         ContainsCallback callback);

  virtual void clear() {}
  virtual std::vector<ObjectPtr> allObjectsOfType(const QLManagedObjectType&) const { return {}; }

  // Storage primitives of this level, supplied by subclasses.
  virtual ObjectPtr putInternal(const ObjectPtr& object) = 0;
  virtual ObjectPtr getInternalWithType(const QLManagedObjectType& type, const std::string& id) = 0;
  virtual ObjectPtr removeInternalWithType(const QLManagedObjectType& type,
                                           const std::string& id) = 0;
  virtual void beginPutInternal(const ObjectPtr& object, ObjectCallback callback) = 0;
  virtual void beginGetInternalWithType(const QLManagedObjectType& type, const std::string& id,
                                        ObjectCallback callback) = 0;
  virtual void beginRemoveInternalWithType(const QLManagedObjectType& type, const std::string& id,
                                           ObjectCallback callback) = 0;

 protected:
  QLManagedObjectCache() = default;

 private:
  mutable std::mutex linksMutex_;  // guards next_ and previous_
  std::shared_ptr<QLManagedObjectCache> next_;
  std::weak_ptr<QLManagedObjectCache> previous_;
};

// A level whose asynchronous primitives run the synchronous ones and complete at once on the
// calling thread.
class QLLocalManagedObjectCache : public QLManagedObjectCache {
 public:
  void beginPutInternal(const ObjectPtr& object, ObjectCallback callback) override;
  void beginGetInternalWithType(const QLManagedObjectType& type, const std::string& id,
                                ObjectCallback callback) override;
  void beginRemoveInternalWithType(const QLManagedObjectType& type, const std::string& id,
                                   ObjectCallback callback) override;
};

// The in-memory level: objects by type, then identifier. Putting an object whose type and
// identifier are already held updates the held object with the new one's state and keeps it.
// Owner of the buckets: one mutex.
class QLDictionaryManagedObjectCache final : public QLLocalManagedObjectCache {
 public:
  static std::shared_ptr<QLDictionaryManagedObjectCache> create();

  ObjectPtr putInternal(const ObjectPtr& object) override;
  ObjectPtr getInternalWithType(const QLManagedObjectType& type, const std::string& id) override;
  ObjectPtr removeInternalWithType(const QLManagedObjectType& type, const std::string& id) override;
  bool containsObjectOfType(const QLManagedObjectType& type, const std::string& id) const;
  void clear() override;
  std::size_t count() const;
  std::vector<ObjectPtr> allObjectsOfType(const QLManagedObjectType& type) const override;

 private:
  QLDictionaryManagedObjectCache() = default;
  mutable std::mutex mutex_;  // guards buckets_
  std::map<std::type_index, std::map<std::string, ObjectPtr>> buckets_;
};

// A level whose storage is asynchronous by nature: the synchronous primitives run the
// asynchronous ones and wait for them. `completionQueue` names the queue the primitives complete
// on, if any, so that a blocking call made on it is refused instead of waiting forever.
class QLASynchronousManagedObjectCache : public QLManagedObjectCache {
 public:
  ObjectPtr putInternal(const ObjectPtr& object) override;
  ObjectPtr getInternalWithType(const QLManagedObjectType& type, const std::string& id) override;
  ObjectPtr removeInternalWithType(const QLManagedObjectType& type, const std::string& id) override;

 protected:
  explicit QLASynchronousManagedObjectCache(std::shared_ptr<Executor> completionQueue = nullptr)
      : completionQueue_(std::move(completionQueue)) {}

 private:
  const std::shared_ptr<Executor> completionQueue_;
};

}  // namespace zanthe
