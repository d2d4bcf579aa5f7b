/*
 * Writes and reads registered objects by walking their class's property list and handing each
 * value back to the graph adapter, with the property's declared type choosing the adapter. Reading
 * fills an object that already exists, and the managed variant changes only where that object
 * comes from. Both directions need the graph adapter set beforehand.
 */
#include "legacy/infrastructure/notation/QLObjectTypeAdapter.hpp"

#include "legacy/infrastructure/notation/QLGraphAdapter.hpp"
#include "legacy/infrastructure/notation/QLReference.hpp"
#include "legacy/infrastructure/notation/QLRuntime.hpp"

namespace zanthe {

std::int64_t QLObjectTypeAdapter::rankingToAdaptType(const QLTypeDescriptor* type) const {
  if (type == nullptr || type->describedClass() == nullptr) return -1;
  return QLClassInheritanceStepCount(klass_, type->describedClass());
}

std::expected<void, Error> QLObjectTypeAdapter::notationObjectForClassObject(
    const QLObject& object, const QLRuntimeClass& cls, json::Value& map) {
  for (const QLProperty* property : QLRuntime::propertiesFor(cls)) {
    auto notation = graphAdapter()->notationForObject(property->get(object), property->type);
    if (!notation) return std::unexpected(notation.error());
    map[property->name] = std::move(*notation);
  }
  return {};
}

std::expected<void, Error> QLObjectTypeAdapter::completeInitialClassObject(
    QLObject& object, const json::Value& notation, const QLRuntimeClass& cls) {
  // Stops at the first failure and leaves the properties already set as they are; restoring a
  // cached object is up to the graph adapter.
  for (const QLProperty* property : QLRuntime::propertiesFor(cls)) {
    auto it = notation.find(property->name);
    // Only an absent key is skipped; an explicit null still goes through the adapter and the
    // setter.
    if (it == notation.end()) continue;
    auto value = graphAdapter()->objectForNotation(*it, property->type);
    if (!value) return std::unexpected(value.error());
    if (auto set = property->set(object, std::move(*value)); !set) return set;
  }
  return {};
}

QLManagedObjectTypeAdapter::QLManagedObjectTypeAdapter(
    std::shared_ptr<const QLTypeRegistry> registry,
    std::shared_ptr<QLPManagedObjectCache> objectCache)
    : QLObjectTypeAdapter(registry, registry->classNamed("QLManagedObject")),
      objectCache_(std::move(objectCache)) {}

QLPNodeTypeAdapter::InitialObject QLManagedObjectTypeAdapter::initialClassObjectForNotationObject(
    const json::Value& notation, const QLRuntimeClass& cls) {
  auto id = notation.find(kIdentifierKey);
  if (id != notation.end() && id->is_string()) {
    if (auto cached = objectCache_->objectForClass(cls, id->get_ref<const std::string&>())) {
      return {std::move(cached), true};
    }
  }
  // Reached when the ID is absent, is not text or is unknown to the cache.
  return QLObjectTypeAdapter::initialClassObjectForNotationObject(notation, cls);
}

}  // namespace zanthe
