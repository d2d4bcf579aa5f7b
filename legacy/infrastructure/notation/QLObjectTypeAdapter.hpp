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
#pragma once

#include <memory>

#include "legacy/infrastructure/notation/QLPTypeAdapter.hpp"
#include "legacy/infrastructure/notation/QLTypeRegistry.hpp"

namespace zanthe {

class QLObjectTypeAdapter : public QLPNodeTypeAdapter {
 public:
  // REQUIRES: `klass`, when given, is a class of `registry`.
  explicit QLObjectTypeAdapter(std::shared_ptr<const QLTypeRegistry> registry,
                               const QLClass* klass = nullptr)
      : registry_(std::move(registry)),
        klass_(klass != nullptr ? klass : &registry_->rootClass()) {}

  std::int64_t rankingToAdaptType(const QLTypeDescriptor* type) const override;
  std::expected<void, Error> notationObjectForClassObject(const QLObject& object,
                                                          const QLClass& cls,
                                                          json::Value& map) override;
  std::expected<void, Error> completeInitialClassObject(QLObject& object,
                                                        const json::Value& notation,
                                                        const QLClass& cls) override;

 private:
  std::shared_ptr<const QLTypeRegistry> registry_;
  const QLClass* klass_;
};

}  // namespace zanthe
