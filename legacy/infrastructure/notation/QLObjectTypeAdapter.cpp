#include "legacy/infrastructure/notation/QLObjectTypeAdapter.hpp"

#include "legacy/infrastructure/notation/QLGraphAdapter.hpp"
#include "legacy/infrastructure/notation/QLReference.hpp"
#include "legacy/infrastructure/notation/QLRuntime.hpp"

namespace zanthe {

std::int64_t QLObjectTypeAdapter::rankingToAdaptType(const QLTypeDescriptor* type) const {
  if (type == nullptr || type->describedClass() == nullptr) return -1;
  return QLClassInheritanceStepCount(klass_, type->describedClass());
}

std::expected<void, Error> QLObjectTypeAdapter::notationObjectForClassObject(const QLObject& object,
                                                                             const QLClass& cls,
                                                                             json::Value& map) {
  for (const QLProperty* property : QLRuntime::propertiesFor(cls)) {
    auto notation = graphAdapter()->notationForObject(property->get(object), property->type);
    if (!notation) return std::unexpected(notation.error());
    map[property->name] = std::move(*notation);
  }
  return {};
}

std::expected<void, Error> QLObjectTypeAdapter::completeInitialClassObject(
    QLObject& object, const json::Value& notation, const QLClass& cls) {
  for (const QLProperty* property : QLRuntime::propertiesFor(cls)) {
    auto it = notation.find(property->name);
    if (it == notation.end()) continue;
    auto value = graphAdapter()->objectForNotation(*it, property->type);
    if (!value) return std::unexpected(value.error());
    if (auto set = property->set(object, std::move(*value)); !set) return set;
  }
  return {};
}

}  // namespace zanthe
