// QLObjectTypeAdapter: the adapter of registered model classes, written as one notation entry per
// property of the class's property table (null for a nil value) and read back property by
// property through the properties' setters.
//
//   graph.addChildTypeAdapter(std::make_unique<QLObjectTypeAdapter>(registry));
//
// It ranks a class by its distance below the adapter's class (the root by default), so a more
// specific adapter registered for a subclass wins. Reading leaves a property whose key the
// notation lacks at its default, ignores keys that name no property, and fails with
// `typeMismatch` (naming the property) when a value does not fit the property's type.
//
// QLPlainObjectTypeAdapter is the one for every class (rooted at NSObject).
// QLManagedObjectTypeAdapter ranks the subclasses of QLManagedObject closer and reads a map whose
// "ID" its managed-object cache knows into the cached object itself, which the read then refreshes;
// other maps read into new objects. A read that fails leaves a cached object as it was.
#pragma once

#include <memory>

#include "legacy/infrastructure/notation/QLPReferencingDelegate.hpp"
#include "legacy/infrastructure/notation/QLPTypeAdapter.hpp"
#include "legacy/infrastructure/notation/QLTypeRegistry.hpp"

namespace zanthe {

class QLObjectTypeAdapter : public QLPNodeTypeAdapter {
 public:
  // REQUIRES: `klass`, when given, is a class of `registry`.
  explicit QLObjectTypeAdapter(std::shared_ptr<const QLTypeRegistry> registry,
                               const QLRuntimeClass* klass = nullptr)
      : registry_(std::move(registry)),
        klass_(klass != nullptr ? klass : &registry_->rootClass()) {}

  std::int64_t rankingToAdaptType(const QLTypeDescriptor* type) const override;
  std::expected<void, Error> notationObjectForClassObject(const QLObject& object,
                                                          const QLRuntimeClass& cls,
                                                          json::Value& map) override;
  std::expected<void, Error> completeInitialClassObject(QLObject& object,
                                                        const json::Value& notation,
                                                        const QLRuntimeClass& cls) override;

 private:
  std::shared_ptr<const QLTypeRegistry> registry_;
  const QLRuntimeClass* klass_;
};

class QLPlainObjectTypeAdapter : public QLObjectTypeAdapter {
 public:
  explicit QLPlainObjectTypeAdapter(std::shared_ptr<const QLTypeRegistry> registry)
      : QLObjectTypeAdapter(std::move(registry)) {}
};

class QLManagedObjectTypeAdapter : public QLObjectTypeAdapter {
 public:
  static constexpr std::string_view kIdentifierKey = "ID";

  // REQUIRES: `objectCache` is not null.
  QLManagedObjectTypeAdapter(std::shared_ptr<const QLTypeRegistry> registry,
                             std::shared_ptr<QLPManagedObjectCache> objectCache);

  InitialObject initialClassObjectForNotationObject(const json::Value& notation,
                                                    const QLRuntimeClass& cls) override;
  const std::shared_ptr<QLPManagedObjectCache>& objectCache() const { return objectCache_; }

 private:
  std::shared_ptr<QLPManagedObjectCache> objectCache_;
};

}  // namespace zanthe
